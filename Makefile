# Two entry points that do all the set-up on a fresh Debian machine:
#   make test   install what is missing, build (warnings as errors, address and undefined-behaviour
#               sanitizers) and run every test
#   make demo   install what is missing, build (release) and run the example host on the sample book
JOBS ?= $(shell nproc)
# Tests wait much of their time (durable store writes reaching the disk, the example host's
# effects), so twice as many run at once as there are processors: on two cores the suite takes
# about 85 s instead of 118.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

# The compilers' heap in transparent huge pages (glibc 2.35 and later; elsewhere, or where the
# kernel gives none, nothing changes): a clang batch of ours touches 500-900 MB, and faulting it
# in 4 KB pages cost about an eighth of the build's CPU time.
BUILD_ENV = GLIBC_TUNABLES=$${GLIBC_TUNABLES:+$$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1

.PHONY: deps build test tsan-build tsan demo fuzz-build fuzz san-builds compile-alone gcc-check clean

deps:
	bash scripts/install-deps.sh

# The tests' build; also compiles the benchmarks, so they keep building. DEV_CONFIGURE adds
# arguments to its configure step (CI builds line tables only, see .ci/run).
DEV_CONFIGURE ?=
build: deps
	cmake --preset dev $(DEV_CONFIGURE)
	$(BUILD_ENV) cmake --build --preset dev -j $(JOBS)

test: build
	ctest --preset dev -j $(TEST_JOBS)

# The threaded layers' tests under the thread sanitizer.
tsan-build: deps
	cmake --preset tsan
	+$(BUILD_ENV) cmake --build --preset tsan $(BUILD_JOBS) $(MARK_LINES)

tsan: tsan-build
	ctest --preset tsan -j $(TEST_JOBS)

demo: deps
	cmake --preset release
	$(BUILD_ENV) cmake --build --preset release -j $(JOBS) --target lectoro-host
	./build/release/examples/host/lectoro-host $(ARGS)

FUZZ_RUNS ?= 20000
fuzz-build: deps
	cmake --preset fuzz
	+$(BUILD_ENV) cmake --build --preset fuzz $(BUILD_JOBS) $(MARK_LINES)

# The thread-sanitizer and fuzz builds at once, for CI: `make -j N JOBS= san-builds`. With JOBS
# empty the two builds take their compiles from this make's N jobs, so the processor the build
# that ends first leaves goes to the other (two makes of N/2 jobs each left it idle, about a
# minute of one processor on two). Each line of their output is marked with its build.
BUILD_JOBS = $(if $(JOBS),-j $(JOBS))
MARK_LINES =
san-builds: SHELL := /bin/bash
san-builds: MARK_LINES = 2>&1 | sed -u 's/^/$@: /'; exit $${PIPESTATUS[0]}
san-builds: tsan-build fuzz-build

fuzz: fuzz-build
	bash scripts/run-fuzzers.sh build/fuzz/fuzz $(FUZZ_RUNS)

# Every source file compiled on its own, syntax only, without its unity batch and without the
# precompiled headers: a file that leans on the includes of the files batched with it fails here
# as it would in a build file by file. Configures build/dev-nounity; compiles nothing else.
# COMPILE_ALONE_SINCE=<git revision> checks only the files a change since then reaches.
COMPILE_ALONE_SINCE ?=
compile-alone: deps
	cmake --preset dev-nounity
	python3 scripts/check-compile-alone.py build/dev-nounity --jobs $(JOBS) $(if $(COMPILE_ALONE_SINCE),--since $(COMPILE_ALONE_SINCE))

# gcc, the compiler `make demo` and a plain `cmake --build` take, which no other check uses:
# the release build's flags with warnings as errors (build/gcc-check, file by file). Each file
# a change reaches (GCC_CHECK_SINCE=<git revision>; every file without it) is compiled whole,
# optimised, as gcc finds some warnings only then; and a benchmark of each of the benchmarks'
# shared precompiled header sets is compiled with its set, so a set gcc refuses (made with
# other definitions) and would read as text fails here.
# The header sets (most of this target's fixed cost) are checked only when a build file or
# the benchmarks changed since GCC_CHECK_SINCE: their definitions and include paths come from
# those. (A benchmark is compiled by its own command: built by ninja it would wait for the
# sample books, drawn by a program that links the whole companion framework.)
GCC_CHECK_SINCE ?=
GCC_CHECK_HEADERS = bench/CMakeFiles/bench_headers.dir/cmake_pch.hxx.gch \
	bench/CMakeFiles/bench_reader_headers.dir/cmake_pch.hxx.gch
gcc-check: deps
	cmake --preset release -B build/gcc-check -G Ninja -DCMAKE_CXX_COMPILER=g++ \
		-DLECTORO_UNITY_BUILD=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
	@if [ -z "$(GCC_CHECK_SINCE)" ] || git diff --name-only $(GCC_CHECK_SINCE) -- '*CMakeLists.txt' '*.cmake' \
			CMakePresets.json bench | grep -q .; then \
		set -x; \
		$(BUILD_ENV) ninja -C build/gcc-check -j $(JOBS) $(GCC_CHECK_HEADERS) && \
		$(BUILD_ENV) python3 scripts/check-compile-alone.py build/gcc-check --optimised --with-pch --jobs $(JOBS) \
			bench/bench_deep_css.cpp bench/bench_picture_jpeg.cpp; \
	else \
		echo "gcc-check: no build file or benchmark changed since $(GCC_CHECK_SINCE): header sets not checked"; \
	fi
	$(BUILD_ENV) python3 scripts/check-compile-alone.py build/gcc-check --optimised --jobs $(JOBS) \
		$(if $(GCC_CHECK_SINCE),--since $(GCC_CHECK_SINCE))

clean:
	rm -rf build
