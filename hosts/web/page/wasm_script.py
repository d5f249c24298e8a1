#!/usr/bin/env python3
"""The module as a script, for the page opened straight from disk: there a
browser fetches no file, but it still runs a script the page names.
Usage: wasm_script.py INTRO_WASM OUT_JS"""
import base64
import sys

wasm_path, out_path = sys.argv[1:]
with open(wasm_path, "rb") as wasm:
    encoded = base64.b64encode(wasm.read()).decode("ascii")
with open(out_path, "w", encoding="ascii") as out:
    out.write("// intro.wasm in base64, for the page opened from disk (page.js).\n")
    out.write("var introWasmBase64 = '" + encoded + "';\n")
