# The two commands of the README: `make demo` and `make test`. Each installs what is missing,
# configures, builds, then runs the demo or the tests.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps configure build demo test bench fuzz fuzz-replay assert-test asan format clean

all: build

deps:
	tools/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	KELPRA_PREFS="$${KELPRA_PREFS:-$(CURDIR)/$(BUILD)/demo-prefs}" $(BUILD)/bin/kelpra examples/demo.mel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	for b in $(BUILD)/bench/*_bench; do $$b --benchmark_counters_tabular=true; done

# libFuzzer targets (and only what they link) in their own clang build with ASan and UBSan.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELPRA_BUILD_FUZZ=ON -DKELPRA_BUILD_TESTS=OFF -DKELPRA_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz-targets

# Every fuzz target over its corpus and its fault fixtures, under the sanitizers.
fuzz-replay: fuzz
	tools/fuzz-replay build-fuzz/fuzz $(JOBS)

# The unit tests and corpus replays in a build with the standard library's checked containers
# (at -O1, which compiles much faster than the release build's -O3).
assert-test: deps
	cmake -S . -B build-assert -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS \
	  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DKELPRA_BUILD_BENCH=OFF
	cmake --build build-assert -j $(JOBS) --target unit-tests
	cd build-assert && ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'unit|fuzz'

# The whole test suite in its own build with ASan and UBSan. UBSan's reports fail the test they
# occur in; leaks of system libraries are suppressed in tests/lsan_suppressions.txt.
asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELPRA_SANITIZE=ON -DKELPRA_BUILD_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && UBSAN_OPTIONS="$${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
	  ctest --output-on-failure -j $(JOBS) --timeout 1200

# Formats every C++ file of the tree with the root .clang-format.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-fuzz build-asan build-assert
