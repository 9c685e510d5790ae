"""What a user would otherwise write for a photo: Pillow's fill and threshold.

photo_reference.py in.jpg out.bmp
"""
import sys

from PIL import Image, ImageOps

ImageOps.fit(Image.open(sys.argv[1]), (256, 64)).convert("1", dither=Image.Dither.NONE).save(sys.argv[2])
