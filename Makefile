# Skyvorn: the two commands of the README, and the steps they are made of.
BUILD      ?= build
SAN_BUILD  ?= build-san
JOBS       ?= $(shell nproc)
GAME_DIR   := $(BUILD)/game

.PHONY: run test deps configure build san-build bench clean

deps:
	./scripts/install-deps.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Clang build with address and undefined-behaviour sanitizers; it also holds the fuzz targets.
san-build:
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DSKYVORN_SANITIZE=ON -DSKYVORN_FUZZ=ON -DSKYVORN_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)

run: deps build
	./scripts/run-game.sh $(GAME_DIR)

test: deps build san-build
	./scripts/run-tests.sh $(BUILD) $(SAN_BUILD)

bench: deps build
	./scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
