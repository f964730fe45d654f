# Set-up, build, demo and test on a Debian machine. Run as root to install missing packages.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

BUILD_PKGS := cmake make g++ libc6-dev
TEST_PKGS  := $(BUILD_PKGS) libgtest-dev libgmock-dev rasmol
BENCH_PKGS := $(BUILD_PKGS) libbenchmark-dev gemmi-dev python3 python3-gemmi time

EXAMPLE    := examples/hemoglobin_2hhb

.PHONY: all demo test build bench deps-build deps-test deps-bench clean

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

bench: deps-bench
	cmake -S . -B build-bench -DCOLMARK_TESTS=OFF -DCOLMARK_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench
