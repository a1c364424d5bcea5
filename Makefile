# Entry points: `make run` and `make test` (see README). Each installs the
# Debian packages that are missing, configures a Release build and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
DEBIAN_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev libvorbis-dev \
	libogg-dev libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-apps openbox \
	imagemagick sox ffmpeg time

.PHONY: deps configure build run test bench assets-sheet clean

deps:
	@missing=""; for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quillmoor

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@bash bench/startup_and_memory.sh $(BUILD)
	@if [ -x $(BUILD)/quillmoor-bench ]; then ./$(BUILD)/quillmoor-bench; fi
	@bash bench/desktop.sh $(BUILD)

assets-sheet: build
	bash tools/assets_sheet.sh $(BUILD) $(BUILD)/assets-sheet

clean:
	rm -rf $(BUILD)
