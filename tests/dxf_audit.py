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
    # A cell of several lines and a new profile without text heights: the
    # drawing must still open, each line in a row of its own, every text drawable.
    spec_csv, prof_csv = os.path.join(tmp, "multi.csv"), os.path.join(tmp, "prof.csv")
    with open(spec_csv, "w", encoding="utf-8") as f:
        f.write('NRec;Name;Tip;Prim\n1;"Кран шаровой\r\nДу15";КШ-15;"по месту\nсм. узел 1\rлист 3"\n2;Клапан;;\n')
    with open(prof_csv, "w", encoding="utf-8") as f:
        f.write("NameProf;Tip;FontSizeVedaz;FontSizeShtamp\nНовый;ОВ;;0\n")
    subprocess.run([cli, "pack", "--schema", "vedaz", spec_csv, spec_csv + ".sxml"], check=True)
    subprocess.run([cli, "pack", "--schema", "shtamp", prof_csv, prof_csv + ".xml"], check=True)
    out = os.path.join(tmp, "multi.dxf")
    subprocess.run([cli, "export-dxf", "--format", "2", "--profile", prof_csv + ".xml", spec_csv + ".sxml", out],
                   check=True)
    problems = []
    try:
        doc = ezdxf.readfile(out)
        problems += [str(e) for e in doc.audit().errors]
        mtexts = doc.modelspace().query("MTEXT")
        rows = {}
        for e in mtexts:
            rows.setdefault(round(e.dxf.insert.y, 3), []).append(e.plain_text())
        for cells in (["1", "Кран шаровой", "КШ-15", "по месту"], ["1", "Ø15", "см. узел 1"], ["1", "лист 3"],
                      ["2", "Клапан"]):
            if not any(all(c in texts for c in cells) for texts in rows.values()):
                problems.append(f"no row with {cells}")
        if any("\n" in e.plain_text() for e in mtexts if e.dxf.insert.y < 257):
            problems.append("a row's text holds a line break")
        heights = {e.dxf.char_height for e in mtexts}
        if not heights <= {2.5, 1.8}:
            problems.append(f"text heights {sorted(heights)}")
    except ezdxf.DXFError as e:
        problems.append(f"not readable: {e}")
    print(f"multi-line cells, no heights: {'ok' if not problems else 'FAILED'}")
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
print(f"{4 + len(goldens) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
