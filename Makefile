# Entry points: `make demo` builds and runs the demo, `make test` builds and
# runs the whole test suite. SANITIZE=1 builds with AddressSanitizer and
# UndefinedBehaviorSanitizer in a separate build tree.
SANITIZE ?= 0
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
CMAKE_FLAGS += -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF
else
BUILD_DIR ?= build
endif
JOBS ?= $(shell nproc)
# ccache hashes paths relative to the tree, so clones in other folders (CI's)
# share what an earlier build compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= true

.PHONY: all deps configure build demo test bench headers clean fuzz

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	scripts/run-demo $(BUILD_DIR)

test: build
	scripts/run-tests $(BUILD_DIR)

headers: deps configure
	cmake --build $(BUILD_DIR) --target header_check -j $(JOBS)

bench: build
	scripts/run-bench $(BUILD_DIR)

clean:
	rm -rf build build-sanitize

# libFuzzer builds need clang: `make fuzz` builds them in build-fuzz/, then run
# e.g. build-fuzz/bin/fuzz_text_form fuzz/corpus/fuzz_text_form -max_total_time=300
fuzz:
	@scripts/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKIV_BUILD_FUZZ=ON -DKIV_BUILD_BENCH=OFF -DKIV_BUILD_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
