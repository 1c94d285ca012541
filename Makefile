# The two set-up commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test clean torture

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

clean:
	rm -rf $(BUILD)
