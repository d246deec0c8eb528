# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO ?= $(BUILD)/demo

.PHONY: run test deps configure build

run: build
	@if [ -x $(BUILD)/tools/mkdemo/mkdemo ] && [ ! -d $(DEMO) ]; then $(BUILD)/tools/mkdemo/mkdemo $(DEMO); fi
	$(BUILD)/src/gvq-tabrix $(if $(wildcard $(DEMO)),SV=$(abspath $(DEMO)))

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j$(JOBS)
