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

check: test windows-check

# The plug-in for 64-bit Windows, cross-built with MinGW-w64: build-windows/layer.p.
windows:
	@scripts/install-deps.sh cmake ninja-build $(WINDOWS_PACKAGES)
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows

# The Windows plug-in's export and import tables, read back from the DLL.
windows-check: windows
	@scripts/check-windows-dll.sh build-windows/layer.p

clean:
	rm -rf build build-*
