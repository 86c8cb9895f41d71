# The two commands of the README: `make run` and `make test`.
# Each target installs the Debian packages it needs when any is missing (its sets below) and
# configures CMake into build/; `run` then builds the editor alone and starts a copy of it from
# levels/ (which no target deletes, so the levels saved there survive `make clean`), `test` runs
# every test through CTest: the Release build, the level readers' fuzzers for a minute and the
# project file reader's for another, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows build (its libraries built once into .cache) and
# its tests under Wine, one phase after the other (also under -j). `make bench` measures and writes docs/performance.md; `make package` builds the
# Debian package and checks it with lintian.

# What building and running the editor needs (its pictures and font are built into it; libpng
# for the level tool and the icons of the install step; pugixml, nlohmann-json and zlib for the
# level tool's map formats; toml++ for the game's project file; FreeType, linked statically with
# the libraries pkg-config names for it, for the labels of the level tool's sheets).
RUN_PACKAGES       := cmake g++ make libsdl2-dev libsdl2-ttf-dev libx11-dev \
                      fonts-dejavu-core libpng-dev libpugixml-dev nlohmann-json3-dev zlib1g-dev \
                      libtomlplusplus-dev libfreetype-dev pkg-config
# The editor in a window of its own under a window manager (openbox, read back with wmctrl), and
# real display-mode switches under Xorg with the dummy video driver (read back with xrandr).
WINDOW_TEST_PACKAGES := openbox xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils wmctrl
# The tests: GoogleTest, real windows under Xvfb driven by xdotool and read by ImageMagick,
# clang's libFuzzer, strace and git for the command-line tests, the real Tiled (tiled,
# tmxrasterizer) that opens the level tool's maps.
TEST_PACKAGES      := libgtest-dev libgmock-dev xvfb xdotool x11-utils imagemagick clang \
                      libclang-rt-14-dev strace git tiled $(WINDOW_TEST_PACKAGES)
# The install step's checks and the Debian package.
PACKAGING_PACKAGES := desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl man-db \
                      groff dpkg-dev fakeroot file lintian
# The Windows build and its tests under Wine; dpkg-dev unpacks the third-party source packages,
# libgtest-dev gives the GoogleTest source built for Windows; nsis builds the installer, and
# icoutils (wrestool, icotool) reads the programs' resources back.
WINDOWS_PACKAGES   := g++-mingw-w64-x86-64 libz-mingw-w64-dev ninja-build wine64 wine zip unzip \
                      dpkg-dev libgtest-dev nsis icoutils
# The benchmarks, each under its own Xvfb, with Tiled measured beside the editor.
BENCH_PACKAGES     := libbenchmark-dev xvfb x11-utils xdotool strace git tiled
# The archives' check: each unpacked and driven in a real window.
DIST_PACKAGES      := xvfb xdotool imagemagick zip unzip
# The browser build and its tests: Debian's emscripten (and nodejs, which emcc and the tests'
# own browser driver run on), its SDL2, SDL2_ttf and FreeType built from the source packages
# (dpkg-dev unpacks them), Debian's chromium driven headless, python3's static server,
# ImageMagick and unzip to read the screenshots and downloads back.
WEB_PACKAGES       := emscripten nodejs dpkg-dev ninja-build chromium python3 imagemagick unzip

BUILD    := build
LEVELS   := levels
SANITIZE := build-sanitize
WINDOWS  := build-windows
# SDL2, SDL2_ttf, FreeType and libpng built for Windows once; `make clean` keeps them.
WINDOWS_THIRD_PARTY := .cache/windows-third-party
WEB      := build-web
# SDL2, SDL2_ttf and FreeType built for the browser once; `make clean` keeps them too.
WEB_THIRD_PARTY := .cache/web-third-party
# emcc finds Debian's node modules whatever node is first on the PATH.
WEB_ENV  := NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8032
JOBS     := $(shell nproc 2>/dev/null || echo 2)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Every test but the real-window ones runs once: its first failure fails the run. The real-window
# tests (label `window`) run afterwards through tests/run-window-tests, which runs one that fails
# once more (ctest -L window --repeat until-pass:2) and names every test that needed it.
# The Wine real-window tests (label `wine`) run the same way, one at a time, in the test-windows
# phase.
CTEST    := ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'window|wine'
WINDOW_TESTS := $(CURDIR)/tests/run-window-tests
SANITIZER_ASAN := detect_leaks=1:abort_on_error=1
# The editor in a real window starts X11 video, whose library leaks are suppressed by name
# (tests/sanitizer-leaks.supp): those libraries have no frame pointers, so unwind fully.
WINDOW_ASAN_OPTIONS := $(SANITIZER_ASAN):fast_unwind_on_malloc=0
SANITIZER_ENV := ASAN_OPTIONS=$(SANITIZER_ASAN) \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-leaks.supp:print_suppressions=0 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all upgrade-packages setup setup-test setup-packaging setup-windows setup-bench setup-dist editor build run \
        start package test test-release test-sanitize test-windows windows windows-third-party dist \
        setup-web web web-third-party web-run test-web fuzz bench format clean
# One target at a time: the phases of `make test` run in order under `make -j` too; the builds
# inside them are parallel on their own.
.NOTPARALLEL:

all: build

# A download from the archive that breaks off is tried again (three more times, by apt itself),
# and a package manager busy elsewhere is waited for, up to 15 minutes.
APT_GET := apt-get -o Acquire::Retries=3 -o DPkg::Lock::Timeout=900
# Installs those of the given packages that are missing.
install_missing = missing=$$(for p in $(sort $(1)); do \
    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
  done); \
  if [ -n "$$missing" ]; then \
    echo "Installing:" $$missing; \
    $(SUDO) $(APT_GET) update -qq && \
    DEBIAN_FRONTEND=noninteractive $(SUDO) $(APT_GET) install -y -qq --no-install-recommends $$missing; \
  fi

# Brings every installed package of the sets up to the archive's version, as a new machine would
# get it (install_missing upgrades nothing that is installed already); CI runs it before the tests.
ALL_PACKAGES = $(sort $(RUN_PACKAGES) $(TEST_PACKAGES) $(PACKAGING_PACKAGES) $(WINDOWS_PACKAGES) \
                      $(BENCH_PACKAGES) $(DIST_PACKAGES) $(WEB_PACKAGES))
upgrade-packages:
	$(SUDO) $(APT_GET) update -qq
	DEBIAN_FRONTEND=noninteractive $(SUDO) $(APT_GET) install -y -qq --no-install-recommends \
	  --only-upgrade $(ALL_PACKAGES)

setup:
	@$(call install_missing,$(RUN_PACKAGES))
setup-test:
	@$(call install_missing,$(RUN_PACKAGES) $(TEST_PACKAGES) $(PACKAGING_PACKAGES))
setup-packaging:
	@$(call install_missing,$(RUN_PACKAGES) $(PACKAGING_PACKAGES))
setup-windows:
	@$(call install_missing,$(RUN_PACKAGES) $(WINDOWS_PACKAGES))
setup-bench:
	@$(call install_missing,$(RUN_PACKAGES) $(BENCH_PACKAGES))
setup-dist:
	@$(call install_missing,$(RUN_PACKAGES) $(WINDOWS_PACKAGES) $(DIST_PACKAGES))
setup-web:
	@$(call install_missing,$(RUN_PACKAGES) $(WEB_PACKAGES))

# Configured without the tests, which need the test packages; the targets that run tests turn
# them on (TESTS_ON) before they build.
$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
TESTS_ON := cmake -S . -B $(BUILD) -DBUILD_TESTING=ON >/dev/null

# The editor alone.
editor: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target pelkar-editor

# Everything the build folder is configured for.
build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: editor
	@$(MAKE) --no-print-directory start

# The built editor, copied into levels/ and started there without building; arguments through
# EDITOR_ARGUMENTS. The copy is renamed into place, so a running copy is never overwritten.
start:
	@mkdir -p $(LEVELS)
	@cp $(BUILD)/pelkar-editor $(LEVELS)/.pelkar-editor.new
	@mv -f $(LEVELS)/.pelkar-editor.new $(LEVELS)/pelkar-editor
	$(LEVELS)/pelkar-editor $(EDITOR_ARGUMENTS)

package: setup-packaging build
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/pelkar-editor_*_amd64.deb

test-release: setup-test $(BUILD)/CMakeCache.txt
	$(TESTS_ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && $(CTEST)
	$(WINDOW_TESTS) $(BUILD) $(JOBS)

fuzz: setup-test
	tests/fuzz/run

$(SANITIZE)/CMakeCache.txt: | setup-test
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKAR_SANITIZE=ON

test-sanitize: setup-test $(SANITIZE)/CMakeCache.txt
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && $(SANITIZER_ENV) $(CTEST)
	$(SANITIZER_ENV) ASAN_OPTIONS=$(WINDOW_ASAN_OPTIONS) $(WINDOW_TESTS) $(SANITIZE) $(JOBS)

# The Windows program, cross-compiled with mingw-w64 (cmake/mingw-w64.cmake), and its tests run
# under Wine.
windows-third-party: setup-windows
	windows/third-party.sh $(WINDOWS_THIRD_PARTY)

$(WINDOWS)/CMakeCache.txt: | windows-third-party
	cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DPELKAR_LINUX_BUILD=$(CURDIR)/$(BUILD)

windows: setup-windows windows-third-party $(WINDOWS)/CMakeCache.txt
	cmake --build $(WINDOWS) -j $(JOBS)

# The level tests built for Windows and the tool's tests against pelkar-level.exe, under Wine,
# then the real-window tests of the Linux build driving the Windows program (labelled wine).
test-windows: setup-test windows $(BUILD)/CMakeCache.txt
	$(TESTS_ON)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(WINDOWS) && $(CTEST)
	$(WINDOW_TESTS) $(BUILD) 1 wine

# The archives for users, each checked by unpacking it into an empty folder, starting the
# program there and saving a level into that folder, and the Windows installer, checked under
# Wine by tests/windows/installer-check; the web archive (pelkar-editor-VERSION-web.zip) is the
# build-web/ folder that make test-web checks, with the licences. Their names carry the version
# of project(VERSION) in CMakeLists.txt, as the programs do.
dist: setup-dist build windows web
	cmake/make-dist.sh $(BUILD) $(WINDOWS) dist $(WEB) >$(BUILD)/dist-files.txt
	tests/dist/run $(CURDIR)/$(BUILD)/wine-prefix $$(grep -v -- '-web\.zip$$' $(BUILD)/dist-files.txt)

# The editor in the browser (cmake/emscripten.cmake, cmake/WebBuild.cmake): build-web/ holds the
# page, its .js and .wasm. `make web-run` serves the folder on 127.0.0.1.
web-third-party: setup-web
	$(WEB_ENV) web/third-party.sh $(WEB_THIRD_PARTY)

$(WEB)/CMakeCache.txt: | web-third-party
	$(WEB_ENV) cmake -S . -B $(WEB) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/emscripten.cmake

web: setup-web web-third-party $(WEB)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB) -j $(JOBS)

web-run: web
	@echo "The editor: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends the server)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB) $(WEB_PORT)

# The page served on 127.0.0.1 and driven in Debian's chromium, headless (tests/web).
test-web: setup-test web $(BUILD)/CMakeCache.txt
	$(TESTS_ON)
	cmake --build $(BUILD) -j $(JOBS) --target pelkar-level web_screens
	tests/web/run $(WEB) $(BUILD)

test: test-release fuzz test-sanitize test-windows test-web

bench: setup-bench build web
	bench/run

clean:
	rm -rf $(BUILD) $(SANITIZE) $(WINDOWS) $(WEB) build-fuzz dist

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
