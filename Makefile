# Entry points: `make run` and `make test` (see README). Each installs the
# Debian packages that are missing, configures a Release build and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
DEBIAN_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev libvorbis-dev \
	libogg-dev libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-apps openbox \
	imagemagick sox ffmpeg time
# The browser build and its tests: emcc, Chromium for the browser test, and
# dpkg-dev to unpack the codecs' Debian sources. Node comes with emscripten
# where the machine has none; npm only if the machine's node lacks it.
WEB_PACKAGES = emscripten chromium dpkg-dev
WEB_PORT ?= 8000

.PHONY: deps web-deps configure build run test bench assets-sheet web web-serve clean

deps:
	@missing=""; for p in $(DEBIAN_PACKAGES) $(EXTRA_PACKAGES); do \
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

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

web-deps:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES="$(WEB_PACKAGES)"
	@command -v npm > /dev/null || $(MAKE) --no-print-directory deps EXTRA_PACKAGES=npm
	@[ -d tests/web/node_modules/playwright-core ] || \
	  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error

# dist/web: index.html, quillmoor.js, quillmoor.wasm; and the WebAssembly
# capture in $(BUILD)/web for the frame comparison.
web: web-deps configure
	cmake --build $(BUILD) --target assets -j $(JOBS)
	JOBS=$(JOBS) bash tools/web/build.sh $(BUILD) dist/web

web-serve: web
	node tools/web/serve.mjs dist/web $(WEB_PORT)

bench: build
	@bash bench/startup_and_memory.sh $(BUILD)
	@if [ -x $(BUILD)/quillmoor-bench ]; then ./$(BUILD)/quillmoor-bench; fi

assets-sheet: build
	bash tools/assets_sheet.sh $(BUILD) $(BUILD)/assets-sheet

clean:
	rm -rf $(BUILD)
