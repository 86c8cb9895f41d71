# The two commands of the README: `make run` and `make test`.
# Both install the Debian packages the build needs when any is missing, configure CMake into
# build/ and build; `run` then starts a copy of the editor from levels/ (which no target
# deletes, so the levels saved there survive `make clean`), `test` runs every test through
# CTest: the Release build, the level readers' fuzzers for a minute, the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build (its libraries built
# once into .cache) and its tests under Wine, one phase after the other (also under -j). `make bench` measures and writes docs/performance.md; `make package` builds the Debian
# package and checks it with lintian.

PACKAGES := cmake g++ make libsdl2-dev libsdl2-ttf-dev libx11-dev libxext-dev fonts-dejavu-core xvfb xdotool x11-utils \
            imagemagick libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev strace \
            libpng-dev git desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl \
            man-db groff dpkg-dev fakeroot file lintian g++-mingw-w64-x86-64 libz-mingw-w64-dev \
            ninja-build wine64 wine zip unzip
# For the tests of the editor in a window and of real display-mode switches: a window manager,
# Xorg with the dummy video driver, xrandr and wmctrl.
WINDOW_TEST_PACKAGES := openbox xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils wmctrl
PACKAGES += $(WINDOW_TEST_PACKAGES)
BUILD    := build
LEVELS   := levels
SANITIZE := build-sanitize
WINDOWS  := build-windows
# SDL2, SDL2_ttf, FreeType and libpng built for Windows once; `make clean` keeps them.
WINDOWS_THIRD_PARTY := .cache/windows-third-party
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

.PHONY: all setup build run start package test test-release test-sanitize test-windows windows \
        windows-third-party dist fuzz bench format clean
# One target at a time: the phases of `make test` run in order under `make -j` too; the builds
# inside them are parallel on their own.
.NOTPARALLEL:

all: build

setup:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(MAKE) --no-print-directory start

# The built editor, copied into levels/ and started there without building; arguments through
# EDITOR_ARGUMENTS. The copy is renamed into place, so a running copy is never overwritten.
start:
	@mkdir -p $(LEVELS)
	@cp $(BUILD)/pelkar-editor $(LEVELS)/.pelkar-editor.new
	@mv -f $(LEVELS)/.pelkar-editor.new $(LEVELS)/pelkar-editor
	$(LEVELS)/pelkar-editor $(EDITOR_ARGUMENTS)

package: build
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/pelkar-editor_*_amd64.deb

test-release: build
	cd $(BUILD) && $(CTEST)
	$(WINDOW_TESTS) $(BUILD) $(JOBS)

fuzz: setup
	tests/fuzz/run

$(SANITIZE)/CMakeCache.txt: | setup
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKAR_SANITIZE=ON

test-sanitize: setup $(SANITIZE)/CMakeCache.txt
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && $(SANITIZER_ENV) $(CTEST)
	$(SANITIZER_ENV) ASAN_OPTIONS=$(WINDOW_ASAN_OPTIONS) $(WINDOW_TESTS) $(SANITIZE) $(JOBS)

# The Windows program, cross-compiled with mingw-w64 (cmake/mingw-w64.cmake), and its tests run
# under Wine.
windows-third-party: setup
	windows/third-party.sh $(WINDOWS_THIRD_PARTY)

$(WINDOWS)/CMakeCache.txt: | windows-third-party
	cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DPELKAR_LINUX_BUILD=$(CURDIR)/$(BUILD)

windows: setup windows-third-party $(WINDOWS)/CMakeCache.txt
	cmake --build $(WINDOWS) -j $(JOBS)

# The level tests built for Windows and the tool's tests against pelkar-level.exe, under Wine,
# then the real-window tests of the Linux build driving the Windows program (labelled wine).
test-windows: windows build
	cd $(WINDOWS) && $(CTEST)
	$(WINDOW_TESTS) $(BUILD) 1 wine

# The archives for users, each checked by unpacking it into an empty folder, starting the
# program there and saving a level into that folder.
VERSION := $(shell git describe --tags --always --dirty 2>/dev/null || echo unknown)
dist: build windows
	cmake/make-dist.sh $(VERSION) $(BUILD) $(WINDOWS) dist
	tests/dist/run $(CURDIR)/$(BUILD)/wine-prefix dist/pelkar-editor-$(VERSION)-linux-x86_64.tar.gz \
	  dist/pelkar-editor-$(VERSION)-windows-x86_64.zip

test: test-release fuzz test-sanitize test-windows

bench: build
	bench/run

clean:
	rm -rf $(BUILD) $(SANITIZE) $(WINDOWS) build-fuzz dist

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
