# Set-up, build, demo and test on a Debian machine. Run as root to install missing packages.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# gemmi (header-only here, with the PEGTL parser library) reads mmCIF; zlib reads gzip.
BUILD_PKGS := cmake make g++ libc6-dev gemmi-dev tao-pegtl-dev zlib1g-dev
CHECK_PKGS := $(BUILD_PKGS) libgtest-dev libgmock-dev
TEST_PKGS  := $(CHECK_PKGS) rasmol
# gemmi's Python module counts the atoms that RasMol must select in an mmCIF run.
TEST_PKGS  += python3-gemmi
# The Windows build and its tests under wine, and the Linux viewer test with RasMol under Xvfb.
WINDOWS_PKGS := cmake make g++-mingw-w64-x86-64-posix gemmi-dev tao-pegtl-dev libz-mingw-w64-dev
TEST_PKGS  += g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 xvfb x11-utils imagemagick
# The viewing outputs against their clients: PyMOL headless (with Debian's python3), Jmol under Xvfb.
TEST_PKGS  += pymol jmol python3
WINDOWS_BUILD ?= build-windows
BENCH_PKGS := $(BUILD_PKGS) libbenchmark-dev gemmi-dev python3 python3-gemmi time
# The web page: its viewer library and the page tests' browser driver come from npm (package.json,
# package-lock.json); the page tests run Debian's Chromium headless.
TEST_PKGS  += chromium
# make bench times the demo's page and two generated ones in the same Chromium.
BENCH_PKGS += chromium
# The column scores are timed against T-Coffee's evaluation of the same map.
BENCH_PKGS += t-coffee
# make bench times the batch workflow under Debian's Snakemake.
BENCH_PKGS += snakemake
NPM_STAMP  := node_modules/.package-lock.json
# The libFuzzer targets: clang with its fuzzer runtime.
FUZZ_PKGS  := cmake make clang libclang-rt-14-dev
TEST_PKGS  += clang libclang-rt-14-dev
# The batch workflow runs under Debian's Snakemake (7.x).
TEST_PKGS  += snakemake
FUZZ_BUILD ?= build-fuzz
# Seconds per fuzz target: FUZZ_SECONDS for make fuzz, FUZZ_SMOKE_SECONDS in make ci.
FUZZ_SECONDS       ?= 600
FUZZ_SMOKE_SECONDS ?= 20

EXAMPLE    := examples/hemoglobin_2hhb

.PHONY: all demo test check ci tidy format-check build bench deps-build deps-check deps-test deps-bench deps-web clean windows deps-windows fuzz fuzz-build fuzz-smoke deps-fuzz

all: build

deps-build:
	@bash cmake/ensure-packages.sh $(BUILD_PKGS)

deps-check:
	@bash cmake/ensure-packages.sh $(CHECK_PKGS)

deps-test:
	@bash cmake/ensure-packages.sh $(TEST_PKGS)

deps-bench:
	@bash cmake/ensure-packages.sh $(BENCH_PKGS)

# The npm on PATH is used as it is (a machine's own Node.js often ships one, and Debian's npm
# conflicts with such a nodejs); only without any npm is Debian's installed.
deps-web: $(NPM_STAMP)

$(NPM_STAMP): package.json package-lock.json
	@command -v npm >/dev/null 2>&1 || bash cmake/ensure-packages.sh npm
	npm ci --ignore-scripts --no-audit --no-fund
	@touch $@

build: deps-build deps-web
	cmake -S . -B $(BUILD) -DCOLMARK_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash examples/run-demo.sh $(BUILD)/colmark $(EXAMPLE)

# The fast loop while working on the code: the native build and its unit tests, in seconds once
# built. The scale tests, the real clients and the Windows build under wine wait for make test.
check: deps-check deps-web
	cmake -S . -B $(BUILD) -DCOLMARK_TESTS=ON -DCOLMARK_WINDOWS_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^unit$$'

# Locals and parameters in camelCase, as .clang-tidy says; lists every name that is not.
# Rename by hand: clang-tidy 14's automatic renaming rewrites a lambda's [&] into a capture
# and misses code behind #if.
tidy: deps-build deps-web
	@bash cmake/ensure-packages.sh clang-tidy
	cmake -S . -B $(BUILD) -DCOLMARK_TESTS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	cmake --build $(BUILD) -j $(JOBS)
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet '^$(CURDIR)/(platform|structure/(?!uCif(Reader|Document)\.)|viewer|alignment|check|outputs|app|tests|bench)' \
	  >$(BUILD)/tidy.log 2>&1 || { grep -A3 'warning:\|error:' $(BUILD)/tidy.log; exit 1; }
	# clang 14 reads gemmi's CIF headers as C++17 only, as in the fuzz build.
	run-clang-tidy -p $(BUILD) -quiet -extra-arg=-std=c++17 'structure/uCif(Reader|Document)\.cpp$$' \
	  >>$(BUILD)/tidy.log 2>&1 || { grep -A3 'warning:\|error:' $(BUILD)/tidy.log; exit 1; }
	@echo "clang-tidy: every local and parameter in camelCase"

# Every C++ file as the committed .clang-format has it.
format-check:
	@bash cmake/ensure-packages.sh clang-format
	@files=$$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^./build'); \
	clang-format --dry-run --Werror $$files && echo "clang-format: every file formatted"

# Every test: the plain build with all of its tests (unit and scale tests, golden cases, the real
# clients, colmark.exe under wine), then the unit and scale tests under ASan and UBSan.
test: deps-test deps-web format-check
	cmake -S . -B $(BUILD) -DCOLMARK_TESTS=ON -DCOLMARK_VIEWER_TESTS=ON -DCOLMARK_WINDOWS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -DCOLMARK_TESTS=ON -DCOLMARK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	# Under the sanitizers the unit and scale tests (golden cases included) run; the real clients ran above.
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L '^(unit|scale)$$'

# What CI runs: every test, then the casing lint and a short run of every fuzz target.
ci: test
	$(MAKE) tidy
	$(MAKE) fuzz-smoke

# colmark.exe for 64-bit Windows, linked statically, with matrix.ini beside it.
windows: deps-windows deps-web
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCOLMARK_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@echo "Windows build: $(WINDOWS_BUILD)/colmark.exe and $(WINDOWS_BUILD)/matrix.ini"

deps-windows:
	@bash cmake/ensure-packages.sh $(WINDOWS_PKGS)

BENCH_DATA   ?= /tmp/colmark-bench
BENCH_ROUNDS ?= 5

bench: deps-bench deps-web
	cmake -S . -B build-bench -DCOLMARK_TESTS=OFF -DCOLMARK_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	/usr/bin/python3 bench/run_table.py --tool build-bench/colmark --peer-bin build-bench/bench/peer_anchors_gemmi \
	  --data $(BENCH_DATA) --rounds $(BENCH_ROUNDS)
	/usr/bin/python3 bench/score_tcoffee.py --tool build-bench/colmark --rounds $(BENCH_ROUNDS)
	# How loading grows with many chains, many models and a long blank prefix: linear, or it fails.
	build-bench/bench/bench_structure_scale $(BENCH_ROUNDS) $(BENCH_DATA)/scale
	# The batch mode on 100,000 parts against one process per part, and the workflow's cost.
	/usr/bin/python3 bench/batch_scale.py --tool build-bench/colmark --data $(BENCH_DATA)/batch

deps-fuzz:
	@bash cmake/ensure-packages.sh $(FUZZ_PKGS)

fuzz-build: deps-fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCOLMARK_FUZZ=ON -DCOLMARK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target for FUZZ_SMOKE_SECONDS from the seeds alone, in a corpus of its own.
fuzz-smoke: fuzz-build
	bash tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS) $(FUZZ_BUILD)/fuzz-smoke

# Every fuzz target for FUZZ_SECONDS, from the real cases' seeds; the corpus grows in
# $(FUZZ_BUILD)/fuzz-work between runs. A finding belongs in a regression test.
fuzz: fuzz-build
	bash tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench $(WINDOWS_BUILD) $(FUZZ_BUILD)
