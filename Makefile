# Entry points: `make run` and `make test` (see README). Each installs the
# Debian packages that are missing, configures a Release build and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
DEBIAN_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpng-dev libvorbis-dev \
	libogg-dev libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-apps openbox \
	imagemagick sox ffmpeg time clang libclang-rt-14-dev
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60
# The browser build and its tests: emcc, Chromium for the browser test, and
# dpkg-dev to unpack the codecs' Debian sources. Node comes with emscripten
# where the machine has none; npm only if the machine's node lacks it.
WEB_PACKAGES = emscripten chromium dpkg-dev
WEB_PORT ?= 8000

.PHONY: deps web-deps configure build run test fuzz bench assets-sheet web web-serve clean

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
