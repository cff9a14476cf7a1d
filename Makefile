# make run: install what is missing, build, start vesmora.
# make test: install what is missing, build, run every test (also under sanitizers, and the Windows
# program under Wine).
# make windows: cross-build the Windows program's folder, $(WINDOWS_BUILD)/vesmora.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)
WINDOWS_DEPS = $(abspath $(WINDOWS_BUILD))/deps

.PHONY: deps build run test test-sanitize windows windows-configure test-windows screenshot bench bench-windows clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/vesmora

test: build test-sanitize test-windows
	@bash scripts/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVESMORA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  bash scripts/with-display.sh ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Tcl/Tk and GoogleTest for Windows are built once into the build tree and kept there.
windows-configure: deps
	@bash scripts/windows/build-deps.sh $(WINDOWS_DEPS)
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESMORA_WINDOWS_PREFIXES="$(WINDOWS_DEPS)/tcltk;$(WINDOWS_DEPS)/googletest" >/dev/null

windows: windows-configure
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target vesmora
	@echo "The Windows program: $(WINDOWS_BUILD)/vesmora (bin/vesmora.exe)"

# Every Windows test runs under Wine, in a prefix of the build tree's own.
test-windows: windows-configure
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@bash scripts/with-display.sh bash scripts/windows/wine-session.sh $(WINDOWS_BUILD)/wineprefix \
	  ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) --timeout 120

screenshot: build windows
	@bash scripts/with-display.sh bash scripts/screenshot.sh ./$(BUILD)/vesmora docs/vesmora.png
	@bash scripts/with-display.sh bash scripts/windows/screenshot.sh $(WINDOWS_BUILD)/vesmora/bin/vesmora.exe \
	  $(WINDOWS_BUILD)/wineprefix docs/vesmora-windows.png

bench: build
	@bash scripts/with-display.sh bash bench/startup.sh ./$(BUILD)/vesmora
	@bash scripts/with-display.sh bash bench/streaming.sh ./$(BUILD)/vesmora
	@bash scripts/with-display.sh bash bench/heavy_output.sh ./$(BUILD)/vesmora

bench-windows: build windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target bench_baretk
	@cmake --build $(BUILD) -j $(JOBS) --target bench_mapwait >/dev/null
	@bash scripts/with-display.sh bash bench/windows_startup.sh $(BUILD)/bench/bench_mapwait $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD)
