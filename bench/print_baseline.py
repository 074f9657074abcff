"""The baseline for the PDF export: the same sheets' frames and texts drawn
with ReportLab. Prints the seconds the drawing and writing took."""
import json
import sys
import time

from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

cells, out = sys.argv[1], sys.argv[2]
sheets = json.load(open(cells, encoding="utf-8"))
pdfmetrics.registerFont(TTFont("LiberationSans", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"))

start = time.perf_counter()
width, height = 420 * mm, 297 * mm
c = canvas.Canvas(out, pagesize=(width, height))
for sheet in sheets:
    for x, y, w, h, px in sheet["frames"]:
        c.setLineWidth(px * 0.75)
        c.rect(x * mm, height - (y + h) * mm, w * mm, h * mm)
    for x, y, pt, text in sheet["texts"]:
        c.setFont("LiberationSans", pt)
        for i, line in enumerate(text.splitlines()):
            c.drawCentredString(x * mm, height - y * mm - i * pt, line)
    c.showPage()
c.save()
print(f"{time.perf_counter() - start:.3f}")
