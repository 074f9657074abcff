#!/usr/bin/python3
"""Export of a 10,000-position specification in A3 through ranveko-cli, against
(a) ezdxf writing the same LINE and MTEXT entities and (b) cp of the produced
file, all in this one run. Prints the ratios and whether the targets hold."""
import os
import subprocess
import sys
import tempfile
import time

import ezdxf

cli = sys.argv[1]
RUNS = 5


def best(fn):
    times = []
    for _ in range(RUNS):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


def entities(path):
    """LINE and MTEXT entities of a DXF file as (type, {code: value})."""
    with open(path, encoding="cp1251") as f:
        lines = f.read().split("\n")
    pairs = [(lines[i].strip(), lines[i + 1].rstrip("\r")) for i in range(0, len(lines) - 1, 2)]
    out, cur, inside = [], None, False
    for code, value in pairs:
        if code == "2" and value == "ENTITIES":
            inside = True
        elif code == "0" and value == "ENDSEC":
            inside = False
        elif inside and code == "0":
            cur = (value, {})
            out.append(cur)
        elif inside and cur:
            cur[1][code] = value
    return out


with tempfile.TemporaryDirectory() as tmp:
    csv = os.path.join(tmp, "spec.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("NRec;Name;Tip;Cod;Zavod;EdIzm;Kolvo;MassaEd;Prim\n")
        for i in range(1, 10001):
            f.write(f"{i};Кран шаровой муфтовый Ду{15 + i % 50};КШ-{i % 97};;Завод А;шт;{i % 13 + 1};0,3;\n")
    spec = os.path.join(tmp, "spec.sxml")
    subprocess.run([cli, "pack", "--schema", "vedaz", csv, spec], check=True)
    out = os.path.join(tmp, "vedaz2.dxf")
    ours = best(lambda: subprocess.run([cli, "export-dxf", "--format", "2", spec, out], check=True))
    copy = os.path.join(tmp, "copy.dxf")
    cp = best(lambda: subprocess.run(["cp", out, copy], check=True))
    ents = entities(out)

    def with_ezdxf():
        doc = ezdxf.new("R2000")
        msp = doc.modelspace()
        for kind, v in ents:
            if kind == "LINE":
                msp.add_line((float(v["10"]), float(v["20"])), (float(v["11"]), float(v["21"])), dxfattribs={"layer": "SPEC"})
            else:
                m = msp.add_mtext(v["1"], dxfattribs={"layer": "SPEC", "char_height": float(v["40"]),
                                                      "width": float(v["41"]), "attachment_point": int(v["71"])})
                m.dxf.insert = (float(v["10"]), float(v["20"]))
        doc.saveas(os.path.join(tmp, "ezdxf.dxf"))

    ez = best(with_ezdxf)
    size = os.path.getsize(out) / 1e6
    print(f"entities {len(ents)}, file {size:.1f} MB")
    print(f"ranveko-cli export-dxf  {ours * 1000:8.1f} ms")
    print(f"ezdxf, same entities    {ez * 1000:8.1f} ms")
    print(f"cp of the file          {cp * 1000:8.1f} ms")
    ok1, ok2 = ez / ours >= 30, ours / cp <= 4
    print(f"{'ok  ' if ok1 else 'MISS'} faster than ezdxf: {ez / ours:.1f}x (target >= 30x)")
    print(f"{'ok  ' if ok2 else 'MISS'} against cp: {ours / cp:.2f}x (target <= 4x)")
