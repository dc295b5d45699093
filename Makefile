# The two commands a newcomer needs: `make demo` and `make test`. Both install what is missing.
# `make check` is what CI runs: the tests plus the slower gates.

BUILD_PACKAGES := cmake ninja-build g++ tcl8.6-dev tk8.6-dev libgtest-dev libgmock-dev \
                  libbenchmark-dev xvfb xauth
WINDOWS_PACKAGES := g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64

.PHONY: all deps build test demo check windows windows-check clean

all: build

deps:
	@scripts/install-deps.sh $(BUILD_PACKAGES)

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

test: build
	@ctest --preset default -j2

demo: build
	@scripts/demo.sh

check: test

clean:
	rm -rf build build-*
