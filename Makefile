# Entry points (the README has a section for each, in this order):
#   run            build only the show and start it
#   check          the quick loop: unit, scene and whole-show capture tests
#   test           build everything and run the test suite
#   bench          performance figures
#   assets-sheet   every picture on one contact sheet
#   release        dist/quillmoor-VERSION-linux-x86_64.tar.gz, runs on any x86-64 desktop
#   release-check  plays that archive in a bare Debian root (as root)
#   video          dist/quillmoor-VERSION-1080p60.mp4
#   web            dist/web/, the show in a browser tab
#   web-serve      serves dist/web/ on 127.0.0.1
#   windows        dist/quillmoor-VERSION-windows-x86_64.zip, one static .exe
#   windows-check  plays the Windows build under wine in Xvfb
#   fuzz           runs each loader's fuzz target for FUZZ_SECONDS
#   clean          remove the build folder and dist/
# Each installs the Debian packages it needs that are missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)
DIST = dist
WEB_PORT ?= 8000
FUZZ_SECONDS ?= 60

# Debian packages by target. run: only what building and playing the show needs
# (the sound servers' headers: the desktop and the release's SDL2 open their
# libraries at run time).
RUN_PACKAGES = build-essential cmake pkg-config libsdl2-dev libpulse-dev libpipewire-0.3-dev libasound2-dev libpng-dev libvorbis-dev libogg-dev
CHECK_PACKAGES = $(RUN_PACKAGES) libgtest-dev
RELEASE_PACKAGES = $(RUN_PACKAGES) dpkg-dev binutils
RELEASE_CHECK_PACKAGES = $(RELEASE_PACKAGES) debootstrap xvfb xdotool x11-utils imagemagick
VIDEO_PACKAGES = $(RUN_PACKAGES) ffmpeg
# The browser build: emcc, and dpkg-dev to unpack the codecs' Debian sources.
WEB_PACKAGES = $(RUN_PACKAGES) emscripten dpkg-dev
# What the browser tests drive it in, with the npm packages of web_test_tools.
WEB_TEST_PACKAGES = chromium firefox-esr
# The Windows build: Debian's mingw-w64, dpkg-dev to unpack the libraries'
# Debian sources, zip for the archive; its check runs it under wine64.
WINDOWS_PACKAGES = $(RUN_PACKAGES) mingw-w64 dpkg-dev zip
WINDOWS_CHECK_PACKAGES = $(WINDOWS_PACKAGES) wine64 xvfb xdotool x11-utils openbox imagemagick \
	pulseaudio pulseaudio-utils sox
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES = $(RUN_PACKAGES) clang libclang-rt-14-dev
# Everything the suite exercises, Chromium and Firefox ESR for the browser
# tests among it, a PulseAudio daemon (with pactl) and a PipeWire one (with
# wireplumber, its pulse server, a session bus and ALSA's pulse plugin) of
# the tests' own for Firefox's sound, the sync tests' recordings and the
# sound-server tests, weston for native Wayland, and Xorg with its dummy
# driver (and xrandr) for a desktop of two monitors.
TEST_PACKAGES = $(RELEASE_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES) $(FUZZ_PACKAGES) $(WINDOWS_CHECK_PACKAGES) libgtest-dev libbenchmark-dev \
	xvfb xdotool x11-utils x11-apps x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy openbox imagemagick sox ffmpeg time \
	pulseaudio pulseaudio-utils weston pipewire pipewire-bin pipewire-pulse wireplumber libspa-0.2-modules \
	libasound2-plugins dbus

.PHONY: run check test bench assets-sheet release release-check video web web-serve windows windows-check fuzz clean

# $(call deps,PACKAGES): apt-get installs the missing ones (through sudo
# when not root).
define deps
	@missing=""; for p in $(sort $(1)); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y --no-install-recommends $$missing; \
	fi
endef

# Configures a Release build; extra arguments go to cmake.
define configure
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(1) > /dev/null
endef

# npm only if the machine's node lacks it; playwright-core drives Debian's
# Chromium and puppeteer-core its Firefox ESR, and neither downloads a browser.
define web_test_tools
	$(if $(shell command -v npm),,$(call deps,npm))
	@[ -d tests/web/node_modules/playwright-core ] && [ -d tests/web/node_modules/puppeteer-core ] || \
	  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
endef

# The web build as the tests use it: dist/web, and the WebAssembly capture in
# $(BUILD)/web for the frame comparison.
define web_build
	cmake --build $(BUILD) --target assets -j $(JOBS)
	JOBS=$(JOBS) bash tools/web/build.sh $(BUILD) $(DIST)/web
endef

run:
	$(call deps,$(RUN_PACKAGES))
	$(call configure)
	cmake --build $(BUILD) --target quillmoor -j $(JOBS)
	./$(BUILD)/quillmoor

# No browser, X server, clang or release build: only the tests that run on
# the headless device, so a warm build answers in a few minutes.
check:
	$(call deps,$(CHECK_PACKAGES))
	$(call configure,-DQUILLMOOR_TESTS=ON)
	cmake --build $(BUILD) --target check-build -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^(unit|scene|capture)$$'

test:
	$(call deps,$(TEST_PACKAGES))
	$(call web_test_tools)
	$(call configure,-DQUILLMOOR_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)
	$(call web_build)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench:
	$(call deps,$(TEST_PACKAGES))
	$(call configure,-DQUILLMOOR_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)
	@bash bench/startup_and_memory.sh $(BUILD)
	@if [ -x $(BUILD)/quillmoor-bench ]; then ./$(BUILD)/quillmoor-bench; fi
	@bash bench/desktop.sh $(BUILD)

assets-sheet:
	$(call deps,$(TEST_PACKAGES))
	$(call configure)
	cmake --build $(BUILD) --target quillmoor-capture -j $(JOBS)
	bash tools/assets_sheet.sh $(BUILD) $(BUILD)/assets-sheet

release:
	$(call deps,$(RELEASE_PACKAGES))
	tools/release/release.sh $(BUILD)/sdl2-static $(BUILD)/release $(DIST)

release-check: release
	$(call deps,$(RELEASE_CHECK_PACKAGES))
	$$([ "$$(id -u)" -eq 0 ] || echo sudo) tools/release/check.sh $(BUILD)/debian-root $(DIST)

video:
	$(call deps,$(VIDEO_PACKAGES))
	$(call configure)
	cmake --build $(BUILD) --target quillmoor-capture -j $(JOBS)
	tools/release/video.sh $(BUILD) $(BUILD)/video $(DIST)

# The browsers and the npm packages too, so the browser tests can run on what it builds.
web:
	$(call deps,$(WEB_PACKAGES) $(WEB_TEST_PACKAGES))
	$(call web_test_tools)
	$(call configure)
	$(call web_build)

# WEB_ISOLATE=1 adds the cross-origin isolation headers (the page then
# shares its sound ring with the audio thread instead of posting chunks).
web-serve: web
	node tools/web/serve.mjs $(if $(WEB_ISOLATE),--isolate) $(DIST)/web $(WEB_PORT)

# The libraries are cross-built once into $(BUILD)/windows-libs; the tests
# reuse them.
windows:
	$(call deps,$(WINDOWS_PACKAGES))
	$(call configure)
	JOBS=$(JOBS) tools/windows/package.sh $(BUILD) $(DIST)

windows-check:
	$(call deps,$(WINDOWS_CHECK_PACKAGES))
	$(call configure)
	cmake --build $(BUILD) --target assets quillmoor-capture -j $(JOBS)
	JOBS=$(JOBS) bash tests/windows/windows_check.sh $(BUILD)

fuzz:
	$(call deps,$(FUZZ_PACKAGES) $(TEST_PACKAGES))
	$(call configure,-DQUILLMOOR_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)
	bash tests/fuzz/run_all.sh $(BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(DIST)
