# The two commands a newcomer needs: `make demo` and `make test`. Both install what is missing.
# `make check` is what CI runs: the tests plus the slower gates.

BUILD_PACKAGES := cmake ninja-build g++ tcl8.6-dev tk8.6-dev libgtest-dev libgmock-dev \
                  libbenchmark-dev xvfb xauth
# The plug-in for Windows in the Microsoft C++ ABI: clang, lld-link, llvm-dlltool, the Universal C
# Runtime's import library from MinGW-w64, and objdump to read the DLL back.
WINDOWS_PACKAGES := clang lld llvm mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
# The Windows stand-in host that runs it: MinGW-w64's compiler, and Wine to run it.
WINDOWS_HOST_PACKAGES := g++-mingw-w64-x86-64 wine64

.PHONY: all deps build test tk-versions demo check bench bench-no-table windows windows-host windows-check dist dist-check dist-reproducible fuzz sanitize valgrind static screenshot clean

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

check: test tk-versions sanitize valgrind static fuzz windows-check dist-check dist-reproducible

# The dialog's tests in the other Tcl/Tk releases a host may embed (`make test` runs them in the
# system's 8.6): 8.4 and 8.5 built from ../shared/tcltk's sources, Debian 13's 9.0.1 unpacked,
# each once into build-tk/VERSION/ and kept there; hostsim built against each; then every
# tests/dialog/*.test in that Tk's tclsh and every tests/e2e/dialog*.test in that hostsim, with
# the real plug-in. The old Tks draw with the X server's core fonts, hence the X fonts.
TK_VERSIONS_PACKAGES := gcc make libx11-dev libxss-dev libxext-dev xfonts-base xfonts-75dpi
tk-versions: build
	@scripts/install-deps.sh $(TK_VERSIONS_PACKAGES)
	@scripts/tk-versions.sh

# How the layer actions scale, 1,000 to 1,000,000 objects (about five minutes): the results in
# build/layer_bench.N.json, the table of times per object and ratios in docs/performance.md.
# malloc is asked for transparent huge pages: at a million objects the scene spans some 50,000
# ordinary pages, and the address translation misses would otherwise weigh on the largest size
# only, which the ratios are there to keep out. The program runs three times and the table takes
# each benchmark's fastest: on a shared machine the million-object times move by up to half from
# one process to the next (where its memory landed), while a process's own repetitions agree.
BENCH_RUNS := 1 2 3
bench: build
	@for run in $(BENCH_RUNS); do \
	    echo "layer_bench: run $$run of $(words $(BENCH_RUNS))"; \
	    GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/layer_bench --benchmark_out=build/layer_bench.$$run.json \
	        --benchmark_out_format=json || exit 1; \
	done
	@python3 scripts/bench-table.py $(foreach run,$(BENCH_RUNS),build/layer_bench.$(run).json) docs/performance.md

# The same actions against a host that keeps no table of its objects (hostsim's --no-handle-table:
# object_exists searches the scene's tree from the world), 1,000 to 100,000 objects, fewer
# repetitions at the sizes where a walk turns quadratic (some minutes, one run of the program):
# build/layer_bench_no_table.json and the second table in docs/performance.md.
bench-no-table: build
	@LAYER_BENCH_NO_HANDLE_TABLE=1 GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/layer_bench \
	    --benchmark_out=build/layer_bench_no_table.json --benchmark_out_format=json
	@python3 scripts/bench-table.py --section no-table build/layer_bench_no_table.json docs/performance.md

# The plug-in for 64-bit Windows in the Microsoft C++ ABI, the host's: build-windows/layer.p.
# A build-windows/ configured with another toolchain (the MinGW build it once held) starts afresh.
windows:
	@scripts/install-deps.sh cmake ninja-build $(WINDOWS_PACKAGES)
	@if [ -f build-windows/CMakeCache.txt ] && ! grep -q 'msvc-abi.cmake' build-windows/CMakeCache.txt; then \
	    cmake --preset windows --fresh >/dev/null; else cmake --preset windows >/dev/null; fi
	@cmake --build --preset windows

# The Windows stand-in host, build-windows-host/ac3d.exe: hostsim's parts without Tcl built with
# MinGW-w64, Undoable's members and the calls into the plug-in's records with clang for the
# Microsoft ABI, the scenario driver of standin/ (see standin/CMakeLists.txt).
windows-host:
	@scripts/install-deps.sh cmake ninja-build $(WINDOWS_PACKAGES) $(WINDOWS_HOST_PACKAGES)
	@cmake -S standin -B build-windows-host -G Ninja --toolchain $(CURDIR)/cmake/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DLAYER_WERROR=ON >/dev/null
	@cmake --build build-windows-host -j2

# The Windows plug-in's export and import tables, read back from the DLL: the four entry points,
# the host's functions and Undoable under the Microsoft names of host/host-msvc.def, the UCRT.
# Then, under Wine, a DLL linked as layer.p is, with the same runtime object, loaded and unloaded:
# its static objects constructed at load, its atexit functions and their destructors run at unload.
# Then one scenario through the same driver on both platforms, natively with the Linux build and
# under Wine with the Windows build in the stand-in host: the transcripts must be the same.
windows-check: windows windows-host deps
	@scripts/check-windows-dll.sh --def host/host-msvc.def build-windows/layer.p
	@cmake --build --preset windows --target static_lifetime
	@scripts/run-static-lifetime.sh build-windows-host/static_lifetime_driver.exe \
	    build-windows/static_lifetime.dll tests/standin/static_lifetime.expected
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target layer layer_script scenario_host
	@scripts/run-scenario.sh build/scenario_host build/layer.p build-windows-host/ac3d.exe \
	    build-windows/layer.p tests/standin/layers.scenario

# The release: dist/layer-VERSION-windows-x64.zip (the Microsoft-ABI build),
# dist/layer-VERSION-linux-x86_64.tar.gz and dist/SHA256SUMS; VERSION is the CMake project's.
dist: build windows
	@scripts/make-dist.sh build build-windows dist

# Each archive unpacked into an empty folder: its files, the DLL's tables, the module's symbols,
# and hostsim loading the unpacked Linux plug-in and opening its dialog.
dist-check: dist
	@scripts/check-dist.sh dist "$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)" \
	    build/hostsim

# The release rebuilt byte for byte: the commit cloned into two temporary folders of different
# paths, each built from clean (the plug-ins only, -j2) and made into archives; both sets must be
# identical, and identical to dist/ when the working tree has no uncommitted change.
dist-reproducible: dist
	@scripts/check-reproducible.sh dist

# The libFuzzer targets (clang, ASan, UBSan) in build-fuzz/, each run FUZZ_SECONDS over a copy of
# its seed corpus (new inputs stay in build-fuzz/, not in the repository) and, read only, the
# inputs that once failed. A failure leaves its input in build-fuzz/artifacts/TARGET/: fix the
# fault, then keep the input in fuzz/regressions/TARGET/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := marker argument ac_reader names root_text
FUZZ_PACKAGES := cmake ninja-build clang-14 libclang-rt-14-dev

fuzz:
	@scripts/install-deps.sh $(FUZZ_PACKAGES)
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@for target in $(FUZZ_TARGETS); do \
	    mkdir -p build-fuzz/corpus/$$target build-fuzz/artifacts/$$target; \
	    cp fuzz/corpus/$$target/* build-fuzz/corpus/$$target/; \
	    echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	    if ! build-fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	            -artifact_prefix=build-fuzz/artifacts/$$target/ \
	            build-fuzz/corpus/$$target fuzz/regressions/$$target >build-fuzz/$$target.log 2>&1; then \
	        tail -n 40 build-fuzz/$$target.log; \
	        echo "fuzz: $$target failed; its input is in build-fuzz/artifacts/$$target/"; \
	        exit 1; \
	    fi; \
	    grep -E '^(Done|stat::number_of_executed_units)' build-fuzz/$$target.log || true; \
	done

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer (leaks included),
# halting on the first report. The million-object cases belong to the benchmarks, not here.
# (UBSan's vptr check needs type information, which the plug-in is built without, as the host
# is C; the preset leaves that one check out.)
SANITIZE_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0
LARGE_TESTS := AcBigScenes

sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@$(SANITIZE_ENV) ctest --test-dir build-sanitize --output-on-failure -j2 -E '$(LARGE_TESTS)'

# hostsim under valgrind's memcheck over every end-to-end script: no error, nothing definitely or
# indirectly lost. All run under a private X server (some open Tk windows); the window's own
# script runs in hostsim's windowed mode.
VALGRIND_SCRIPTS := tests/e2e/actions.test tests/e2e/commands.test tests/e2e/container_sizes.test \
                    tests/e2e/dialog.test tests/e2e/edits_between.test tests/e2e/entry_points.test \
                    tests/e2e/exit_and_clear.test tests/e2e/gui.test \
                    tests/e2e/host_calls.test tests/e2e/host_questions.test tests/e2e/layer_manager.test \
                    tests/e2e/locks_and_states.test tests/e2e/marker.test tests/e2e/no_layer_and_isolation.test tests/e2e/root_text_rules.test \
                    tests/e2e/scene_files.test tests/e2e/scene_replaced.test tests/e2e/shared_prefixes.test \
                    tests/e2e/trace.test tests/e2e/watcher.test \
                    examples/tour.tcl
VALGRIND := valgrind --quiet --keep-debuginfo=yes --error-exitcode=99 --leak-check=full \
            --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
            --suppressions=$(CURDIR)/tests/sanitizers/valgrind.supp

valgrind: build
	@scripts/install-deps.sh valgrind
	@for script in $(VALGRIND_SCRIPTS); do \
	    case $$script in *gui.test) mode=--gui ;; *) mode= ;; esac; \
	    echo "valgrind: $$script"; \
	    xvfb-run -a $(VALGRIND) build/hostsim $$mode --script $$script >/dev/null 2>build/valgrind.log \
	        || { cat build/valgrind.log; exit 1; }; \
	done

# clang-tidy and cppcheck over the plug-in and hostsim; clang-format over all our C++.
static: build
	@scripts/install-deps.sh clang-tidy clang-format cppcheck
	@scripts/static-checks.sh build

# The README's picture: hostsim's window with the dialog over the hangar, under Xvfb.
screenshot: build
	@scripts/install-deps.sh imagemagick
	@scripts/screenshot.sh docs/screenshot.png examples/hangar.ac examples/screenshot-setup.tcl

clean:
	rm -rf build build-* dist
