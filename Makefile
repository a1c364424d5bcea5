# Entry points: `make run` and `make test` (see README). Each installs the
# Debian packages that are missing, configures a Release build and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
DEBIAN_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev libvorbis-dev \
	libogg-dev libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-apps openbox \
	imagemagick sox ffmpeg time clang libclang-rt-14-dev
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60

.PHONY: deps configure build run test fuzz bench assets-sheet clean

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

fuzz: build
	@for t in wave ogg png; do \
	  echo "== fuzz-$$t for $(FUZZ_SECONDS) s"; \
	  if bash tests/fuzz/run.sh $(BUILD) $$t $(FUZZ_SECONDS) > $(BUILD)/fuzz/$$t.log 2>&1; then \
	    grep -E '^#[0-9]+ +DONE|^stat::number_of_executed_units' $(BUILD)/fuzz/$$t.log; \
	  else \
	    grep -E '^==[0-9]+==ERROR|broken promise|SUMMARY' $(BUILD)/fuzz/$$t.log; \
	    echo "fuzz-$$t: a finding, see $(BUILD)/fuzz/$$t.log and $(BUILD)/fuzz/findings/$$t/"; exit 1; \
	  fi; \
	done

bench: build
	@bash bench/startup_and_memory.sh $(BUILD)
	@if [ -x $(BUILD)/quillmoor-bench ]; then ./$(BUILD)/quillmoor-bench; fi

assets-sheet: build
	bash tools/assets_sheet.sh $(BUILD) $(BUILD)/assets-sheet

clean:
	rm -rf $(BUILD)
