# make run: install what is missing, build, start vesmora.
# make test: install what is missing, build, run every test (also under sanitizers).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-sanitize screenshot bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vesmora

test: build test-sanitize
	@bash scripts/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVESMORA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  bash scripts/with-display.sh ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

screenshot: build
	@bash scripts/with-display.sh bash scripts/screenshot.sh ./$(BUILD)/vesmora docs/vesmora.png

bench: build
	@bash scripts/with-display.sh bash bench/startup.sh ./$(BUILD)/vesmora
	@bash scripts/with-display.sh bash bench/streaming.sh ./$(BUILD)/vesmora

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
