# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench fuzz fuzz-smoke clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-program $(BUILD_DIR)/Marjolet/marjolet

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks $(BUILD_DIR)

# libFuzzer harnesses (fuzz/): a clang build of their own in build-fuzz, each harness run for
# FUZZ_SECONDS seconds; any crash, leak, time-out or sanitizer report fails.
FUZZ_SECONDS ?= 60

fuzz: deps
	@JOBS=$(JOBS) fuzz/run $(FUZZ_SECONDS)

fuzz-smoke: deps
	@JOBS=$(JOBS) fuzz/run 20

clean:
	@rm -rf $(BUILD_DIR)
