# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Tests run side by side, twice as many as there are build jobs: most of a test's time goes to
# waiting (for a display, a server, the program's windows, a child process), not to the cores.
TEST_JOBS ?= $(shell expr 2 \* $(JOBS))

# A new build folder is made for Ninja (scripts/install-deps installs it): it starts each compile
# as soon as what that file needs is there, across targets, and checks a build with nothing to do
# in a moment. A build folder made before keeps the generator it was made with.
export CMAKE_GENERATOR ?= Ninja

PREFIX ?= /usr/local

.PHONY: all deps configure build run test check-sanitizers bench fuzz fuzz-smoke install deb clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone: the tests are built by `make test`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target marjolet
	@scripts/run-program $(BUILD_DIR)/Marjolet/marjolet

# The program and the files installed with it, under PREFIX (DESTDIR is honoured).
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target marjolet marjolet_data
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, in $(BUILD_DIR)/package, checked with lintian.
deb: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target marjolet marjolet_data
	@cd $(BUILD_DIR) && cpack -G DEB
	@scripts/check-package $(BUILD_DIR)/package/marjolet_*.deb

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(TEST_JOBS) --timeout 600

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own; any report, a leak included, fails the test it comes from. The
# helper processes the tests start (the staged program of the end-to-end test) are the
# sanitized build and inherit these settings. -O1 with line tables only keeps the build quick
# and the reports readable.
SANITIZE_ENV = \
	ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:print_stacktrace=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp

check-sanitizers: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_COMPILER=g++ -DMARJOLET_SANITIZE=ON
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(TEST_JOBS) --timeout 600

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks $(BUILD_DIR)

# libFuzzer harnesses (fuzz/): a clang build of their own in build-fuzz, each harness run for
# FUZZ_SECONDS seconds; any crash, leak, time-out or sanitizer report fails.
FUZZ_SECONDS ?= 60

fuzz: deps
	@JOBS=$(JOBS) fuzz/run $(FUZZ_SECONDS)

# The short run: the harnesses run side by side, one per build job, so CI's cores all work.
fuzz-smoke: deps
	@JOBS=$(JOBS) FUZZ_JOBS=$(JOBS) fuzz/run 20

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
