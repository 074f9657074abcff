#!/usr/bin/python3
"""A real DXF reader on the drawings ranveko-cli writes: every sheet format must
load with ezdxf and pass its audit, with the Cyrillic texts read back intact."""
import glob
import os
import subprocess
import sys
import tempfile

import ezdxf

cli, root = sys.argv[1], sys.argv[2]
spec = os.path.join(root, "tests", "data", "spec_sample.sxml")
profile = os.path.join(root, "data", "install", "ranveko_vedaz_shtamp.xml")
failed = 0
with tempfile.TemporaryDirectory() as tmp:
    for fmt, lines in (("0", 65), ("1", 73), ("2", 75)):
        out = os.path.join(tmp, f"vedaz{fmt}.dxf")
        subprocess.run([cli, "export-dxf", "--format", fmt, "--profile", profile, spec, out], check=True)
        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        msp = doc.modelspace()
        texts = [e.plain_text() for e in msp.query("MTEXT")]
        problems = [str(e) for e in auditor.errors]
        if len(msp.query("LINE")) != lines:
            problems.append(f"{len(msp.query('LINE'))} lines, expected {lines}")
        if doc.encoding != "cp1251":
            problems.append(f"encoding {doc.encoding}")
        for wanted in ("Наименование", "Клапан обратный Ø160", "Жилой дом, секция 1"):
            if not any(wanted in t for t in texts):
                problems.append(f"no text {wanted!r}")
        status = "ok" if not problems else "FAILED"
        print(f"format {fmt}: {len(msp)} entities, audit errors {len(auditor.errors)}: {status}")
        for p in problems:
            print("   ", p)
        failed += bool(problems)
# the golden drawings of the unit tests must be readable too
goldens = sorted(glob.glob(os.path.join(root, "tests", "data", "dxf", "*.dxf")))
for path in goldens:
    errors = ezdxf.readfile(path).audit().errors
    if errors:
        print(f"{os.path.basename(path)}: audit errors {len(errors)}: FAILED")
        failed += 1
print(f"{3 + len(goldens) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
