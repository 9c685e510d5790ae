"""What a user would otherwise write: the same conversion with Pillow and numpy.

reference.py in.bmp out.lcd
"""
import sys

import numpy as np
from PIL import Image

# Mode "1" holds True for white; a lit display pixel is a black one.
lit = ~np.array(Image.open(sys.argv[1]).convert("1"))
# Rows 8p..8p+7 of each column become one byte, the top row in bit 0.
pages = np.packbits(lit.reshape(8, 8, 256), axis=1, bitorder="little")
with open(sys.argv[2], "wb") as output:
    output.write(pages.tobytes())
