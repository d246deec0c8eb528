# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO ?= $(BUILD)/demo

.PHONY: run test deps configure build

# The demo folder is made on the first run; make expands a recipe before running it, so the
# test for the folder belongs to the shell.
run: build
	@if [ -x $(BUILD)/tools/mkdemo/mkdemo ] && [ ! -e $(DEMO)/Ini/GVQ.ini ]; then $(BUILD)/tools/mkdemo/mkdemo $(DEMO); fi
	@if [ -d $(DEMO) ]; then set -x; $(BUILD)/src/gvq-tabrix SV=$(abspath $(DEMO)); else set -x; $(BUILD)/src/gvq-tabrix; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j$(JOBS)
