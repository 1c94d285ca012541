# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test clean torture fuzz

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-tamzo $(BUILD)/app/tamzo

test: build
	cd $(BUILD) && ctest --output-on-failure -j 1

# The kill test with thousands of kills per way of writing the settings file.
TORTURE_KILLS ?= 3000
torture: build
	$(BUILD)/tests/kill/kill_test $(BUILD)/tests/kill/ini_writer $(TORTURE_KILLS)

# libFuzzer harnesses, built with clang in a folder of their own, FUZZ_SECONDS each.
FUZZ_SECONDS ?= 180
FUZZ_BUILD ?= build-fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAMZO_FUZZ=ON -DTAMZO_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_ini fuzz_integer
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
