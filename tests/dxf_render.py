#!/usr/bin/python3
"""Renders a DXF file to PNG with ezdxf's drawing add-on, to look at a drawing as a user would."""
import sys

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

src, out = sys.argv[1], sys.argv[2]
doc = ezdxf.readfile(src)
fig = plt.figure(figsize=(float(sys.argv[3]) if len(sys.argv) > 3 else 16, 12))
ax = fig.add_axes([0, 0, 1, 1])
ctx = RenderContext(doc)
Frontend(ctx, MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=True)
fig.savefig(out, dpi=110, facecolor="white")
