# The two commands of the README: `make run` and `make test`.
# Both install the Debian packages the build needs when any is missing, configure CMake into
# build/ and build; `run` then starts the editor, `test` runs every test through CTest.

PACKAGES := cmake g++ make libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core xvfb xdotool \
            imagemagick libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev strace
BUILD    := build
JOBS     := $(shell nproc 2>/dev/null || echo 2)
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all setup configure build run test bench fuzz format clean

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

configure: setup
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/pelkar-editor

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-*

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
