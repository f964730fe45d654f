# Set-up, build, demo and test on a Debian machine. Run as root to install missing packages.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

BUILD_PKGS := cmake make g++ libc6-dev
TEST_PKGS  := $(BUILD_PKGS) libgtest-dev libgmock-dev rasmol
# The Windows build and its tests under wine, and the Linux viewer test with RasMol under Xvfb.
WINDOWS_PKGS := cmake make g++-mingw-w64-x86-64-posix
TEST_PKGS  += g++-mingw-w64-x86-64-posix wine wine64 xvfb x11-utils imagemagick
WINDOWS_BUILD ?= build-windows
BENCH_PKGS := $(BUILD_PKGS) libbenchmark-dev gemmi-dev python3 python3-gemmi time
# The libFuzzer targets: clang with its fuzzer runtime.
FUZZ_PKGS  := cmake make clang libclang-rt-14-dev
TEST_PKGS  += clang libclang-rt-14-dev
FUZZ_BUILD ?= build-fuzz
# Seconds per fuzz target: FUZZ_SECONDS for make fuzz, FUZZ_SMOKE_SECONDS in make test.
FUZZ_SECONDS       ?= 600
FUZZ_SMOKE_SECONDS ?= 20

EXAMPLE    := examples/hemoglobin_2hhb

.PHONY: all demo test build bench deps-build deps-test deps-bench clean windows deps-windows fuzz fuzz-build deps-fuzz

all: build

deps-build:
	@bash cmake/ensure-packages.sh $(BUILD_PKGS)

deps-test:
	@bash cmake/ensure-packages.sh $(TEST_PKGS)

deps-bench:
	@bash cmake/ensure-packages.sh $(BENCH_PKGS)

build: deps-build
	cmake -S . -B $(BUILD) -DCOLMARK_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash examples/run-demo.sh $(BUILD)/colmark $(EXAMPLE)

test: deps-test
	cmake -S . -B $(BUILD) -DCOLMARK_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DCOLMARK_TESTS=ON -DCOLMARK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) fuzz-build
	bash tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS) $(FUZZ_BUILD)/fuzz-smoke

# colmark.exe for 64-bit Windows, linked statically, with matrix.ini beside it.
windows: deps-windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCOLMARK_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@echo "Windows build: $(WINDOWS_BUILD)/colmark.exe and $(WINDOWS_BUILD)/matrix.ini"

deps-windows:
	@bash cmake/ensure-packages.sh $(WINDOWS_PKGS)

bench: deps-bench
	cmake -S . -B build-bench -DCOLMARK_TESTS=OFF -DCOLMARK_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)

deps-fuzz:
	@bash cmake/ensure-packages.sh $(FUZZ_PKGS)

fuzz-build: deps-fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCOLMARK_FUZZ=ON -DCOLMARK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, from the real cases' seeds; the corpus grows in
# $(FUZZ_BUILD)/fuzz-work between runs. A finding belongs in a regression test.
fuzz: fuzz-build
	bash tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench $(WINDOWS_BUILD) $(FUZZ_BUILD)
