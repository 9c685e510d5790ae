// The page, as CI built it, opened from disk in real browsers and used
// through its labelled controls: every frame it shows or saves is held
// against the commands and the native library.
//
//   node browser_tests.mjs [--screenshot file.png]
//
// PIXFOLD_BUILD names the build folder (default build); PIXFOLD_ENGINES the
// browsers, "chromium,firefox" by default; PIXFOLD_CHROMIUM and PIXFOLD_FIREFOX
// their executables, when they are not on PATH. PIXFOLD_SHARD=k/n runs the
// k-th of n shares of each browser's tests (every n-th test from the k-th),
// so that n processes, each with its own browser and download folder, run
// them all at once.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, linkSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename, join } from 'node:path';
import { after, before, beforeEach, describe, test as nodeTest } from 'node:test';
import {
  BUILD, DITHERING, ENGINES, FIT, FRAME_SIZE, PAPER, REPOSITORY, ROTATION, button, chooseFiles, click, control, crc32, download, frames, launch,
  nativeFrame, orientedFrame, rendererMemory,
  openPage, PNG_SIGNATURE, pngChunk, pngFile, pngHeader, pngImageData, run, scratchFolder, seeded, testPicture,
} from './lib.mjs';

const engines = (process.env.PIXFOLD_ENGINES || 'chromium,firefox').split(',').filter(Boolean);
const [shard, shards] = (process.env.PIXFOLD_SHARD || '1/1').split('/').map(Number);
if (!(Number.isInteger(shard) && Number.isInteger(shards) && shard >= 1 && shard <= shards)) {
  throw new Error(`PIXFOLD_SHARD is ${process.env.PIXFOLD_SHARD}, not k/n with 1 <= k <= n`);
}
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;

// ---- Fixtures, made once ---------------------------------------------------

const work = scratchFolder();
const fixtures = join(work, 'fixtures');
mkdirSync(join(fixtures, 'recipes'), { recursive: true });
const fixture = (name) => join(fixtures, name);

const recipeLines = run('tests/recipes/write_test_pictures', [join(fixtures, 'recipes')]).toString().trim().split('\n');
const recipePictures = recipeLines.map((line) => line.split(' ')[0]);

const example = join(REPOSITORY, 'examples/pixfold.bmp');
const exampleBytes = readFileSync(example);
// The same pixels with the palette's two colours swapped: colour 0 white.
const whiteFirst = Buffer.from(exampleBytes);
exampleBytes.copy(whiteFirst, 54, 58, 62);
exampleBytes.copy(whiteFirst, 58, 54, 58);
writeFileSync(fixture('white-first.bmp'), whiteFirst);

function commandOutput(command, input, outputName) {
  run(command, [input, fixture(outputName)]);
  return readFileSync(fixture(outputName));
}

const shaded = testPicture(300, 120, 1);
writeFileSync(fixture('shaded.png'), pngFile(shaded));

// Named so that their order by name (1, 9, 10) is not their order as text.
const sequence = [1, 9, 10].map((n) => ({ name: `frame-${n}.png`, picture: testPicture(120 + n, 40 + n, n) }));
for (const { name, picture } of sequence) writeFileSync(fixture(name), pngFile(picture));

const random = seeded(99);
const lcdFrames = [0, 1].map(() => Buffer.from(Uint8Array.from({ length: FRAME_SIZE }, () => random() & 255)));
writeFileSync(fixture('two.lcd'), Buffer.concat([...lcdFrames, Buffer.alloc(100, 7)]));
writeFileSync(fixture('short.lcd'), Buffer.alloc(100));
writeFileSync(fixture('noise.png'), Buffer.from(Uint8Array.from({ length: 5000 }, () => random() & 255)));

// PNG pictures a canvas changes: one flat colour at alpha 130, which a
// browser premultiplies to (6, 6, 6); an alpha ramp over grey shades; a
// palette shorter than the indices used (pixprep's libpng makes the rest
// black and opaque) with tRNS; an APNG whose default image is no frame of
// its animation (pixprep takes the default image); and the flat one under a
// name that is no picture's.
const flat = { width: 40, height: 20, pixels: new Uint8Array(4 * 40 * 20) };
for (let at = 0; at < flat.pixels.length; at += 4) flat.pixels.set([5, 5, 5, 130], at);
const ramp = { width: 256, height: 64, pixels: new Uint8Array(4 * 256 * 64) };
for (let y = 0; y < 64; ++y) {
  for (let x = 0; x < 256; ++x) ramp.pixels.set([4 * y, 255 - 4 * y, x, x], 4 * (256 * y + x));
}
const pngEnd = pngChunk('IEND', Buffer.alloc(0));
const pngPictures = {
  'flat.png': pngFile(flat),
  'flat.data': pngFile(flat),
  'ramp.png': pngFile(ramp),
  'palette.png': Buffer.concat([PNG_SIGNATURE, pngHeader(64, 16, 8, 3),
    pngChunk('PLTE', Buffer.from([255, 255, 255, 200, 200, 200, 250, 250, 250, 90, 90, 90])),
    pngChunk('tRNS', Buffer.from([255, 0])),
    pngChunk('IDAT', pngImageData(Uint8Array.from({ length: 64 * 16 }, (_, i) => i % 256), 64)), pngEnd]),
};
{
  // The default image black, its one frame white.
  const sequenced = (n, data) => { const b = Buffer.alloc(4); b.writeUInt32BE(n); return Buffer.concat([b, data]); };
  const frameControl = Buffer.alloc(22);
  frameControl.writeUInt32BE(64, 0);
  frameControl.writeUInt32BE(32, 4);
  frameControl.writeUInt16BE(1, 16);
  frameControl.writeUInt16BE(10, 18);
  const animationControl = Buffer.alloc(8);
  animationControl.writeUInt32BE(1, 0);
  pngPictures['animated.png'] = Buffer.concat([PNG_SIGNATURE, pngHeader(64, 32, 8, 0),
    pngChunk('acTL', animationControl), pngChunk('IDAT', pngImageData(new Uint8Array(64 * 32), 64)),
    pngChunk('fcTL', sequenced(0, frameControl)),
    pngChunk('fdAT', sequenced(1, pngImageData(new Uint8Array(64 * 32).fill(255), 64))), pngEnd]);
}
const whole = pngPictures['ramp.png'];
pngPictures['cut.png'] = whole.subarray(0, whole.length - 40);
pngPictures['broken.png'] = Buffer.from(whole);
pngPictures['broken.png'][29] ^= 1;  // the last byte of IHDR's CRC
for (const [name, bytes] of Object.entries(pngPictures)) writeFileSync(fixture(name), bytes);

// What pixprep says of a file it refuses, without its name and path.
function pixprepComplaint(name) {
  const result = spawnSync(join(BUILD, 'pixprep'), [fixture(name), fixture('refused.lcd')], { encoding: 'utf8' });
  assert.notEqual(result.status, 0, `pixprep took ${name}`);
  return result.stderr.trim().replace(`pixprep: ${fixture(name)}: `, '');
}

// Frames kept as C: the two .lcd frames as a converter writes them (an array
// a frame, PROGMEM, an array of pointers), the shaded picture's header from
// pixprep, a hex dump as `xxd -p` writes it, and texts pixprep refuses.
{
  const hex = (byte) => `0x${byte.toString(16).padStart(2, '0').toUpperCase()}`;
  const arrays = lcdFrames.map((frame, i) => `const unsigned char frame_${i} [] PROGMEM = {\n` +
    [...frame].map((byte, at) => hex(byte) + (at % 16 === 15 ? ',\n' : ', ')).join('') + '};\n');
  writeFileSync(fixture('two-frames.c'), `// 'two', 256x64px\n#include <avr/pgmspace.h>\n${arrays.join('')}` +
    'const unsigned char* frame_allArray[2] = {\n\tframe_0,\n\tframe_1\n};\n');
}
run('pixprep', [fixture('shaded.png'), fixture('shaded.h')]);
const dumpText = lcdFrames[1].toString('hex').replace(/(.{60})/g, '$1\n');
writeFileSync(fixture('dump.txt'), dumpText);
const badText = '// frames\nconst uint8_t f[] = {\n  0x00, 0xZZ,\n};\n';
writeFileSync(fixture('bad.h'), badText);
writeFileSync(fixture('short.txt'), Buffer.alloc(2047, 0x5a).toString('hex'));

writeFileSync(fixture('half.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="128">' +
  '<rect width="512" height="128" fill="#fff"/><rect width="256" height="128" fill="#000"/></svg>');

writeFileSync(fixture('huge.svg'), '<svg xmlns="http://www.w3.org/2000/svg" width="40000" height="10"/>');
// The frame header of a 300 × 100 JPEG, and no pixels.
writeFileSync(fixture('empty.jpg'), Buffer.from([0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0, 100, 1, 44, 1, 1, 0x11, 0, 0xff, 0xd9]));

// BMPs of pixfold's shape cut short, and one of its full 2110 bytes.
for (const size of [62, 2109, 2110]) writeFileSync(fixture(`cut-${size}.bmp`), exampleBytes.subarray(0, size));

// A GIF of 1 × 1 frames, each black (0) or white (1): 16384 or 0 pixels lit;
// each frame's delay in hundredths of a second, a tenth unless given.
function gifOf(colours, delays = []) {
  const parts = [Buffer.from('GIF89a', 'latin1'), Buffer.from([1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255])];
  for (const [i, colour] of colours.entries()) {
    // Graphic control (the delay), image descriptor, LZW codes: clear, the colour, end.
    const delay = delays[i] ?? 10;
    parts.push(Buffer.from([0x21, 0xf9, 4, 0, delay & 255, delay >> 8, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2,
      colour ? 0x4c : 0x44, 1, 0]));
  }
  return Buffer.concat([...parts, Buffer.from([0x3b])]);
}
// One frame more than the page holds.
writeFileSync(fixture('many.gif'), gifOf(Array.from({ length: 1001 }, (_, i) => i % 2)));
// The same as frames, all lit then none.
writeFileSync(fixture('many.lcd'), Buffer.concat(Array.from({ length: 1001 }, (_, i) => Buffer.alloc(FRAME_SIZE, i % 2 ? 0 : 255))));
// Three frames, cut inside the third's codes.
writeFileSync(fixture('cut.gif'), gifOf([0, 1, 0]).subarray(0, 84));
// Lit, dark, lit, shown for 0.8 s, no delay given (played as 0.1 s, as browsers play it) and 0.4 s.
writeFileSync(fixture('delays.gif'), gifOf([0, 1, 0], [80, 0, 40]));
// One frame fewer than the page holds, each of them lit.
writeFileSync(fixture('most.lcd'), Buffer.alloc(999 * FRAME_SIZE, 255));

// Headers alone, of pictures larger than the page takes, in the formats the browser decodes.
const gifHeader = (width, height) => Buffer.from([...Buffer.from('GIF89a', 'latin1'), width & 255, width >> 8,
  height & 255, height >> 8, 0, 0, 0, 0x3b]);
writeFileSync(fixture('square.gif'), gifHeader(32768, 32768));
writeFileSync(fixture('wide.gif'), gifHeader(40000, 10));
const bmpHeader = Buffer.alloc(54);
bmpHeader.write('BM');
bmpHeader.writeUInt32LE(54, 10);
bmpHeader.writeUInt32LE(40, 14);
bmpHeader.writeInt32LE(20000, 18);
bmpHeader.writeInt32LE(-20000, 22);  // top down
bmpHeader.writeUInt16LE(1, 26);
bmpHeader.writeUInt16LE(24, 28);
writeFileSync(fixture('tall.bmp'), bmpHeader);
// Start of image, a comment, then the frame header (baseline) of 65535 × 65535, one component.
writeFileSync(fixture('huge.jpg'), Buffer.from([0xff, 0xd8, 0xff, 0xfe, 0, 4, 0x68, 0x69,
  0xff, 0xc0, 0, 11, 8, 0xff, 0xff, 0xff, 0xff, 1, 1, 0x11, 0, 0xff, 0xd9]));
// pixprep's words for a PNG of 32768 × 32768: the page says what it says.
const oversizedPng = (width, height) => {
  const png = pngFile({ width: 1, height: 1, pixels: new Uint8Array(4) });
  png.writeUInt32BE(width, 16);
  png.writeUInt32BE(height, 20);
  png.writeUInt32BE(crc32(png.subarray(12, 29)), 29);
  return png;
};
writeFileSync(fixture('square.png'), oversizedPng(32768, 32768));

// A 24-bit BMP of an opaque picture, rows bottom up: the browser decodes it,
// to the very pixels.
function bmpFile({ width, height, pixels }) {
  const row = 4 * Math.ceil((3 * width) / 4);
  const bytes = Buffer.alloc(54 + row * height);
  bytes.write('BM');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = 4 * (width * y + x);
      bytes.set([pixels[at + 2], pixels[at + 1], pixels[at]], 54 + row * (height - 1 - y) + 3 * x);
    }
  }
  return bytes;
}
const photo = testPicture(200, 150, 7);
writeFileSync(fixture('photo.bmp'), bmpFile(photo));

// Two frames of 90 × 60, white with one black rectangle each (corners
// inclusive), as ImageMagick draws them and as pixels.
const rectangles = [[0, 0, 29, 59], [30, 10, 89, 49]];
const rectangleFrames = rectangles.map(([x0, y0, x1, y1]) => {
  const pixels = new Uint8Array(4 * 90 * 60).fill(255);
  for (let y = y0; y <= y1; ++y) for (let x = x0; x <= x1; ++x) pixels.set([0, 0, 0], 4 * (90 * y + x));
  return { width: 90, height: 60, pixels };
});
const haveRectangles = spawnSync('convert', [...rectangles.flatMap((r) => ['(', '-size', '90x60', 'xc:white', '-fill', 'black',
  '-draw', `rectangle ${r.join(',')}`, ')']), '-loop', '0', fixture('rectangles.gif')]).status === 0;

// A portrait picture of the display on its side, 64 × 256, black and white
// and the same no way round: a bar down the left of its top half, a block at
// the right of its foot.
const uprightBlack = (x, y) => (x < 20 && y < 128) || (x >= 40 && y >= 200);
const upright = { width: 64, height: 256, pixels: new Uint8Array(4 * 64 * 256) };
for (let y = 0; y < 256; ++y) {
  for (let x = 0; x < 64; ++x) upright.pixels.set(uprightBlack(x, y) ? [0, 0, 0, 255] : [255, 255, 255, 255], 4 * (64 * y + x));
}
writeFileSync(fixture('upright.png'), pngFile(upright));
// Twice as wide as the frame: Fill cuts half of each away.
const wide = [testPicture(512, 64, 5), testPicture(512, 64, 6)];
wide.forEach((picture, i) => writeFileSync(fixture(`wide-${i + 1}.png`), pngFile(picture)));

// A hundred photos of 2.4 megapixels, one picture under a hundred names;
// made where Chromium runs, the one browser whose memory is measured.
const PHOTOS = 100;
const photoMade = engines.includes('chromium') && spawnSync('convert', ['-seed', '7', '-size', '1900x1264', 'plasma:', '-quality', '90',
  fixture('photo-0.jpg')]).status === 0;
const photos = Array.from({ length: PHOTOS }, (_, i) => fixture(`photo-${i}.jpg`));
if (photoMade) photos.slice(1).forEach((path) => linkSync(photos[0], path));

// Black, white, then the left half black: 16384, 0 and 8192 pixels lit.
const gif = spawnSync('convert', ['-size', '256x64', 'xc:black', 'xc:white',
  '(', 'xc:white', '-fill', 'black', '-draw', 'rectangle 0,0 127,63', ')', '-loop', '0', fixture('animation.gif')]);
const haveGif = gif.status === 0;

// The table of names every front end gives (tests/c_names_cases.txt), each
// row's pictures copies of shaded.png in a folder of the row's own.
const namesCases = readFileSync(join(REPOSITORY, 'tests/c_names_cases.txt'), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#')).map((line, row) => {
    const [array, pictures, given] = line.split('\t');
    const folder = join(fixtures, 'names', String(row));
    mkdirSync(folder, { recursive: true });
    const names = pictures.split('|');
    for (const name of names) writeFileSync(join(folder, name), pngFile(shaded));
    const refused = given.startsWith('refused: ');
    return {
      line, array, names, paths: names.map((name) => join(folder, name)),
      constants: refused ? null : given, refusal: refused ? given.slice(9).replaceAll('\\n', '\n').replace(/\{([^}]*)\}/g, '$1') : null,
    };
  });

// ---- Page helpers ------------------------------------------------------------

// The build folder on a static server of loopback, as any web server would
// serve the page.
function serveBuild() {
  const server = createServer((request, response) => {
    try {
      const body = readFileSync(join(BUILD, basename(new URL(request.url, 'http://x').pathname)));
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Nothing left the page's own file, and nothing went wrong in its console.
async function closePage({ seen, context, url: pageUrl }) {
  await context.close();
  const elsewhere = seen.requests.filter((url) => url !== pageUrl && !/^(blob|data):/.test(url));
  assert.deepEqual(elsewhere, [], 'requests beyond the page itself');
  assert.deepEqual(seen.errors, [], 'errors in the console');
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim());
const stripNames = (page) => page.$$eval('#strip button', (list) => list.map((b) => b.textContent.replace(/^\d+\. /, '')));

async function chooseOption(page, label, optionText) {
  const select = await control(page, label);
  const value = await select.evaluate((s, t) => [...s.options].find((o) => o.textContent === t)?.value, optionText);
  assert.ok(value !== undefined, `${label} has no option ${optionText}`);
  await select.select(value);
}

// Moves the slider with the keyboard as a person does: Home or End, whichever
// is nearer, then Page Up or Page Down (a tenth of the range) while more than
// half a page is left, then the arrows a step at a time.
async function slideTo(page, label, value) {
  const slider = await control(page, label);
  await slider.focus();
  const [minimum, maximum] = await slider.evaluate((s) => [Number(s.min), Number(s.max)]);
  await page.keyboard.press(value - minimum <= maximum - value ? 'Home' : 'End');
  const pageStep = (maximum - minimum) / 10;
  const read = async () => Number(await slider.evaluate((s) => s.value));
  let at = await read();
  let paging = true;
  for (let presses = 0; at !== value; ++presses) {
    assert.ok(presses <= maximum - minimum, `${label} does not reach ${value} by the keyboard; it stays at ${at}`);
    const up = value > at;
    paging &&= Math.abs(value - at) > pageStep / 2;
    await page.keyboard.press(paging ? (up ? 'PageUp' : 'PageDown') : (up ? 'ArrowRight' : 'ArrowLeft'));
    const was = at;
    at = await read();
    // A page that went past the value, or did not move: the arrows finish.
    if (at === was || (value > at) !== up) paging = false;
  }
  await page.waitForFunction((s, v) => s.value === String(v), {}, slider, value);
}

// Hands files to the page as a drop or a paste would, from inside the page,
// and waits until the page has read them unless told not to.
async function handOver(page, how, files, { wait = true } = {}) {
  const before = await page.evaluate(() => Number(document.body.dataset.opened || 0));
  await page.evaluate((kind, list) => {
    const transfer = new DataTransfer();
    for (const { name, type, base64 } of list) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type }));
    }
    const event = kind === 'drop'
      ? new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true })
      : new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true });
    document.getElementById('drop-zone').dispatchEvent(event);
  }, how, files.map(({ path, type }) => ({ name: path.split('/').pop(), type, base64: readFileSync(path).toString('base64') })));
  if (wait) await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, before);
}

// Holds back the reading of any file whose name starts with "slow" until
// releaseSlowFiles() is called in the page, as a slow disk or a large file does.
async function holdSlowFiles(page) {
  await page.evaluate(() => {
    const read = Blob.prototype.arrayBuffer;
    let release;
    const released = new Promise((resolve) => { release = resolve; });
    window.releaseSlowFiles = release;
    File.prototype.arrayBuffer = function arrayBuffer() {
      return this.name.startsWith('slow') ? released.then(() => read.call(this)) : read.call(this);
    };
  });
}


// Replaces the text of the field the label names, as a person types it.
async function setText(page, label, value) {
  await (await control(page, label)).focus();
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type(value);
}

// The frames a header of the page holds, as a C program that includes it prints them.
function framesOfHeader(header, name, extraIncludes = []) {
  const folder = scratchFolder();
  writeFileSync(join(folder, `${name}.h`), header);
  writeFileSync(join(folder, 'print.c'), `#include <stdio.h>\n#include "${name}.h"\n` +
    `int main(void) { fwrite(${name}, 1, sizeof ${name}, stdout); return 0; }\n`);
  const compiled = spawnSync('cc', ['-std=c99', '-Wall', '-Wextra', '-Werror', ...extraIncludes, '-o',
    join(folder, 'print'), join(folder, 'print.c')], { encoding: 'utf8' });
  assert.equal(compiled.status, 0, compiled.stderr);
  return spawnSync(join(folder, 'print'), { maxBuffer: 1 << 24 }).stdout;
}

// ---- The tests, in each browser ------------------------------------------------

for (const engine of engines) {
  describe(engine, { timeout: 480000 }, () => {
    let browser;
    const downloads = scratchFolder();
    const get = (page, name, file) => download(page, downloads, name, file);
    before(async () => {
      assert.ok(ENGINES[engine]?.path, `${engine} not found: install it or name it in PIXFOLD_${engine.toUpperCase()}`);
      browser = await launch(engine, downloads);
    });
    after(async () => { await browser?.close(); });
    // Each test has a browser context of its own (openPage); a browser that
    // has ended is started again, so that it fails one test, not the rest.
    beforeEach(async () => {
      if (browser?.connected) return;
      await browser?.close().catch(() => {});
      browser = await launch(engine, downloads);
    });
    // The tests of this shard: every shards-th, in the order written.
    let written = 0;
    const test = (...args) => { if (written++ % shards === shard - 1) nodeTest(...args); };

    test('a BMP of pixfold\'s shape gives the command\'s frame, and a white colour 0 is pointed out', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [example]);
      assert.match(await text(page, '#preview-caption'), /^pixfold\.bmp, exact: \d+ of 16384 pixels lit$/);
      assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'), commandOutput('pixfold', example, 'example.lcd'));
      assert.deepEqual(await get(page, 'Download .bmp', 'pixfold.bmp'), exampleBytes);
      assert.equal(await text(page, '#notes'), '');

      await chooseFiles(page, [fixture('white-first.bmp')]);
      assert.deepEqual(await get(page, 'Download .lcd', 'white-first.lcd'),
        commandOutput('pixfold', fixture('white-first.bmp'), 'white-first.lcd'));
      assert.match(await text(page, '#notes'), /white-first\.bmp: colour 0 of this BMP is white, so the display shows it inverted/);
      await closePage(opened);
    });

    test('a BMP of pixfold\'s shape cut short is refused, as pixfold refuses it', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      for (const size of [62, 2109]) {
        const path = fixture(`cut-${size}.bmp`);
        assert.throws(() => run('pixfold', [path, fixture('cut.lcd')]), /Error reading file\./);
        await chooseFiles(page, [path]);
        assert.equal(await text(page, '#errors'), `cut-${size}.bmp: is ${size} bytes, shorter than a 256 × 64 1-bit BMP of 2110 bytes.`);
        assert.equal(await page.$$eval('#strip li', (list) => list.length), 0);
      }
      await chooseFiles(page, [fixture('cut-2110.bmp')]);
      assert.equal(await text(page, '#errors'), '');
      assert.deepEqual(await get(page, 'Download .lcd', 'cut-2110.lcd'), commandOutput('pixfold', fixture('cut-2110.bmp'), 'cut-2110.lcd'));
      await closePage(opened);
    });

    test('a picture larger than the page takes is said to be too large, with its size and the bound', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const pixprep = spawnSync(join(BUILD, 'pixprep'), [fixture('square.png'), fixture('square.lcd')], { encoding: 'utf8' });
      assert.match(pixprep.stderr, /: picture too large: 32768 x 32768 pixels, where pixprep takes at most 32768 a side and 268435456 in all\n$/);
      const words = (width, height) => pixprep.stderr.replace(/^.*: picture too large: /, 'picture too large: ')
        .replace('32768 x 32768', `${width} × ${height}`).replace('pixprep takes', 'the page takes').trim();
      const cases = [['huge.jpg', 65535, 65535], ['square.gif', 32768, 32768], ['tall.bmp', 20000, 20000], ['wide.gif', 40000, 10]];
      await chooseFiles(page, cases.map(([name]) => fixture(name)));
      assert.equal(await text(page, '#errors'), cases.map(([name, w, h]) => `${name}: ${words(w, h)}.`).join(''));
      await closePage(opened);
    });

    test('the recipe pictures give the frames they must with the default settings, in order by name', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const names = recipePictures.map((name) => `${name}.png`);
      await chooseFiles(page, names.map((name) => join(fixtures, 'recipes', name)));
      const shown = await stripNames(page);
      assert.deepEqual(shown, [...names].sort((a, b) => a.localeCompare(b, undefined, { numeric: true })));
      const lcd = await get(page, 'Download .lcd', `${shown[0].replace(/\.png$/, '').replace(/[^A-Za-z0-9]+/g, '_')}.lcd`);
      assert.equal(lcd.length, FRAME_SIZE * names.length);
      frames(lcd).forEach((frame, i) => {
        const stem = shown[i].replace(/\.png$/, '');
        // pixprep prepares pictures with the same library, and its tests hold its frames of these
        // pictures to the ones they must give: the page's must be pixprep's, byte for byte.
        assert.deepEqual(frame, commandOutput('pixprep', join(fixtures, 'recipes', shown[i]), `${stem}.pixprep.lcd`),
          `${stem}: the page's frame differs from pixprep's`);
      });
      await closePage(opened);
    });

    test('the settings offer what the commands offer, the defaults chosen', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const shown = async (label) => (await control(page, label)).evaluate((e) => (e.tagName === 'SELECT'
        ? { options: [...e.options].map((o) => o.textContent), chosen: e.selectedOptions[0].textContent }
        : { type: e.type, value: e.type === 'checkbox' ? e.checked : e.value, min: e.min, max: e.max }));
      assert.deepEqual(await shown('Threshold'), { type: 'range', value: '128', min: '0', max: '255' });
      assert.deepEqual(await shown('Dithering'), { options: Object.keys(DITHERING), chosen: 'None' });
      assert.deepEqual(await shown('Auto levels'), { type: 'checkbox', value: false, min: '', max: '' });
      assert.deepEqual(await shown('Brightness'), { type: 'range', value: '100', min: '0', max: '400' });
      assert.deepEqual(await shown('Contrast'), { type: 'range', value: '100', min: '0', max: '400' });
      assert.deepEqual(await shown('Gamma'), { type: 'range', value: '100', min: '10', max: '500' });
      assert.deepEqual(await shown('Fit'), { options: Object.keys(FIT), chosen: 'Stretch' });
      assert.deepEqual(await shown('Background'), { options: Object.keys(PAPER), chosen: 'White' });
      assert.deepEqual(await shown('Rotate'), { options: Object.keys(ROTATION), chosen: '0°' });
      for (const position of ['Horizontal position', 'Vertical position']) {
        assert.deepEqual(await shown(position), { type: 'range', value: '50', min: '0', max: '100' });
      }
      for (const flag of ['Invert', 'Rotate 180°', 'Mirror', 'Flip']) {
        assert.deepEqual(await shown(flag), { type: 'checkbox', value: false, min: '', max: '' });
      }
      await closePage(opened);
    });

    test('each control changes the frame as the native library does', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('shaded.png')]);
      const settings = {};
      const steps = [
        ['the defaults', async () => {}],
        ['Threshold 90', async () => { await slideTo(page, 'Threshold', 90); settings.threshold = 90; }],
        ['Floyd–Steinberg', async () => { await chooseOption(page, 'Dithering', 'Floyd–Steinberg'); settings.dithering = 'Floyd–Steinberg'; }],
        ['Atkinson', async () => { await chooseOption(page, 'Dithering', 'Atkinson'); settings.dithering = 'Atkinson'; }],
        ['Bayer', async () => { await chooseOption(page, 'Dithering', 'Bayer'); settings.dithering = 'Bayer'; }],
        ['Auto levels', async () => { await click(await control(page, 'Auto levels')); settings.autoLevels = true; }],
        ['Brightness 120', async () => { await slideTo(page, 'Brightness', 120); settings.brightness = 120; }],
        ['Contrast 60', async () => { await slideTo(page, 'Contrast', 60); settings.contrast = 60; }],
        ['Gamma 40', async () => { await slideTo(page, 'Gamma', 40); settings.gamma = 40; }],
        ['Fit', async () => { await chooseOption(page, 'Fit', 'Fit'); settings.fit = 'Fit'; }],
        // Fit leaves room beside the picture, which is paper.
        ['Black background', async () => { await chooseOption(page, 'Background', 'Black'); settings.background = 'Black'; }],
        ['Fill', async () => { await chooseOption(page, 'Fit', 'Fill'); settings.fit = 'Fill'; }],
        // Fill cuts the picture's top and bottom: the position chooses the band kept.
        ['Vertical position 0', async () => {
          await slideTo(page, 'Vertical position', 0); settings.anchorY = 0;
          assert.equal(await text(page, '#notes'), '');
        }],
        ['Invert', async () => { await click(await control(page, 'Invert')); settings.invert = true; }],
        ['Rotate 180°', async () => { await click(await control(page, 'Rotate 180°')); settings.rotate = true; }],
        // A quarter turn places the picture on the portrait canvas; Rotate 180° adds half a turn.
        ['Rotate at 90°', async () => { await chooseOption(page, 'Rotate', '90°'); settings.rotation = '90°'; }],
        ['Rotate at 270°', async () => { await chooseOption(page, 'Rotate', '270°'); settings.rotation = '270°'; }],
        ['Mirror', async () => { await click(await control(page, 'Mirror')); settings.mirror = true; }],
        ['Flip instead of Mirror', async () => {
          await click(await control(page, 'Mirror')); settings.mirror = false;
          await click(await control(page, 'Flip')); settings.flip = true;
        }],
        ['no dithering, Threshold 255', async () => {
          await chooseOption(page, 'Dithering', 'None'); settings.dithering = 'None';
          await (await control(page, 'Threshold')).focus(); await page.keyboard.press('End'); settings.threshold = 255;
        }],
      ];
      const seenFrames = new Set();
      for (const [name, step] of steps) {
        await step();
        const frame = await get(page, 'Download .lcd', 'shaded.lcd');
        assert.deepEqual(frame, nativeFrame(shaded, settings), `after ${name}`);
        seenFrames.add(frame.toString('hex'));
      }
      assert.equal(seenFrames.size, steps.length, 'every step changed the frame');
      assert.equal(await page.$eval('#threshold-value', (o) => o.value), '255');
      await closePage(opened);
    });

    test('the tone settings give pixprep\'s frame', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      // A dull picture: its greys from 96 to 159, which auto levels stretches.
      const random = seeded(42);
      const dull = { width: 200, height: 80, pixels: Buffer.alloc(4 * 200 * 80) };
      for (let i = 0; i < 200 * 80; ++i) {
        const grey = 96 + (((i % 200) * 48) / 200 | 0) + (random() & 15);
        dull.pixels.set([grey, grey, grey, 255], 4 * i);
      }
      writeFileSync(fixture('dull.png'), pngFile(dull));
      await chooseFiles(page, [fixture('dull.png')]);
      await click(await control(page, 'Auto levels'));
      await slideTo(page, 'Gamma', 150);
      await slideTo(page, 'Contrast', 130);
      await chooseOption(page, 'Dithering', 'Floyd–Steinberg');
      run('pixprep', ['--auto-levels', '--gamma=150', '--contrast', '130', '-d', 'floyd-steinberg', fixture('dull.png'),
        fixture('dull.pixprep.lcd')]);
      assert.deepEqual(await get(page, 'Download .lcd', 'dull.lcd'), readFileSync(fixture('dull.pixprep.lcd')));
      // Without auto levels the picture is only dithered grey: the stretch shows.
      assert.notDeepEqual(readFileSync(fixture('dull.pixprep.lcd')),
        nativeFrame(dull, { gamma: 150, contrast: 130, dithering: 'Floyd–Steinberg' }));
      await closePage(opened);
    });

    test('Fit and Background read every picture again, the one on show first, and give the native frames', { skip: !haveRectangles && 'ImageMagick\'s convert is not installed' }, async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      // A PNG the module decodes, a BMP and an animated GIF the browser does, and an exact frame.
      await chooseFiles(page, [fixture('shaded.png'), fixture('photo.bmp'), fixture('rectangles.gif'), example]);
      const gifFrames = (await stripNames(page)).filter((name) => name.startsWith('rectangles.gif')).length;
      const count = 3 + gifFrames;
      const exact = commandOutput('pixfold', example, 'example.lcd');
      // In order by name: photo.bmp, pixfold.bmp, rectangles.gif's frames, shaded.png.
      const want = (settings) => Buffer.concat([nativeFrame(photo, settings), exact,
        ...rectangleFrames.slice(0, gifFrames).map((picture) => nativeFrame(picture, settings)), nativeFrame(shaded, settings)]);
      const lit = (frame) => frame.reduce((sum, byte) => sum + byte.toString(2).split('1').length - 1, 0);
      // The last on show.
      await click(await page.$(`#strip li:nth-child(${count}) button`));
      const settings = {};
      const steps = [
        ['the defaults', async () => {}],
        ['Fit', async () => { await chooseOption(page, 'Fit', 'Fit'); settings.fit = 'Fit'; }],
        ['Black background', async () => { await chooseOption(page, 'Background', 'Black'); settings.background = 'Black'; }],
        ['Fill, Threshold 90', async () => {
          await chooseOption(page, 'Fit', 'Fill'); settings.fit = 'Fill';
          await slideTo(page, 'Threshold', 90); settings.threshold = 90;
        }],
      ];
      for (const [name, step] of steps) {
        await step();
        assert.deepEqual(await get(page, 'Download .lcd', 'photo.lcd'), want(settings), `after ${name}`);
        assert.equal(await text(page, '#preview-caption'),
          `shaded.png, frame ${count - 1} of frames 0–${count - 1}: ${lit(nativeFrame(shaded, settings))} of 16384 pixels lit`, `after ${name}`);
        assert.equal(await text(page, '#errors'), '');
      }

      // The picture on show is redone while another file is still being
      // read, and the frames are offered for download once all are.
      await page.evaluate(() => {
        const read = Blob.prototype.arrayBuffer;
        let release;
        const released = new Promise((resolve) => { release = resolve; });
        window.releasePhoto = release;
        File.prototype.arrayBuffer = function arrayBuffer() {
          return this.name === 'photo.bmp' ? released.then(() => read.call(this)) : read.call(this);
        };
      });
      await chooseOption(page, 'Fit', 'Fit');
      settings.fit = 'Fit';
      const shownCaption = `shaded.png, frame ${count - 1} of frames 0–${count - 1}: ${lit(nativeFrame(shaded, settings))} of 16384 pixels lit`;
      await page.waitForFunction((caption) => document.getElementById('preview-caption').textContent === caption, {}, shownCaption);
      assert.match(await text(page, '#busy'), /^Preparing the pictures again for the new settings \([0-9] of [0-9] files\)…$/);
      assert.equal(await (await button(page, 'Download .lcd')).evaluate((b) => b.disabled), true);
      await page.evaluate(() => window.releasePhoto());
      assert.deepEqual(await get(page, 'Download .lcd', 'photo.lcd'), want(settings));
      assert.equal(await page.$eval('#busy', (e) => e.checkVisibility()), false);

      // A file the browser no longer reads (changed on disk, say) is named, and its frame kept as it was.
      const before = want(settings).subarray(0, FRAME_SIZE);
      await page.evaluate(() => {
        const read = Blob.prototype.arrayBuffer;
        File.prototype.arrayBuffer = function arrayBuffer() {
          return this.name === 'photo.bmp' ? Promise.reject(new DOMException('The file changed.', 'NotReadableError')) : read.call(this);
        };
      });
      await chooseOption(page, 'Fit', 'Stretch');
      settings.fit = 'Stretch';
      const after = await get(page, 'Download .lcd', 'photo.lcd');
      const expected = want(settings);
      before.copy(expected, 0);
      assert.deepEqual(after, expected);
      assert.equal(await text(page, '#errors'),
        'photo.bmp: could not be read again for the new settings (The file changed); its frame is left as before.');
      await closePage(opened);
    });

    test('Rotate 90° and 270° show the preview and thumbnails upright, as the display on its side shows the frame', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('upright.png')]);
      // Each canvas's size, on the page and in pixels, and where it shows ink.
      const shown = (selector) => page.$eval(selector, (canvas) => {
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        const ink = [];
        for (let at = 0; at < data.length; at += 4) ink.push(data[at] === 30 && data[at + 1] === 43 && data[at + 2] === 23 ? 1 : 0);
        const box = canvas.getBoundingClientRect();
        return { width: canvas.width, height: canvas.height, tall: box.height > box.width, ink: ink.join('') };
      });
      const want = Array.from({ length: 256 * 64 }, (_, i) => (uprightBlack(i % 64, Math.floor(i / 64)) ? 1 : 0)).join('');
      for (const degrees of ['90', '270']) {
        await chooseOption(page, 'Rotate', `${degrees}°`);
        assert.deepEqual(await get(page, 'Download .lcd', 'upright.lcd'), nativeFrame(upright, { rotation: `${degrees}°` }), degrees);
        for (const selector of ['#preview', '#strip canvas']) {
          assert.deepEqual(await shown(selector), { width: 64, height: 256, tall: true, ink: want }, `${selector} at ${degrees}°`);
        }
      }
      await chooseOption(page, 'Rotate', '0°');
      await page.waitForFunction(() => document.getElementById('preview').width === 256);
      const landscape = await shown('#preview');
      assert.deepEqual([landscape.width, landscape.height, landscape.tall], [256, 64, false]);
      await closePage(opened);
    });

    test('dragging the preview in Fill, or its arrow keys, moves the picture\'s anchor, and every frame follows', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('wide-1.png'), fixture('wide-2.png')]);
      await chooseOption(page, 'Fit', 'Fill');
      const anchor = async () => [await (await control(page, 'Horizontal position')).evaluate((e) => e.value),
        await (await control(page, 'Vertical position')).evaluate((e) => e.value), await page.$eval('#anchor-x-value', (o) => o.value)];
      const want = (x) => Buffer.concat(wide.map((picture) => nativeFrame(picture, { fit: 'Fill', anchorX: x })));
      assert.deepEqual(await get(page, 'Download .lcd', 'wide-1.lcd'), want(50));

      // Drags the preview by `right` of the frame's pixels to the right, and some way down.
      const drag = async (right) => {
        await (await page.$('#preview')).scrollIntoView();
        const box = await (await page.$('#preview')).boundingBox();
        const pixel = box.width / 256;
        const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + (right / 2) * pixel, y + 10, { steps: 3 });
        await page.mouse.move(x + right * pixel, y + 20, { steps: 3 });
        await page.mouse.up();
      };
      // A quarter of the 256 pixels cut away, so the anchor goes from 50 to 25.
      await drag(64);
      assert.deepEqual(await anchor(), ['25', '50', '25'], 'the picture is as high as the frame: it has no room to move up or down');
      assert.deepEqual(await get(page, 'Download .lcd', 'wide-1.lcd'), want(25));

      // Left moves the picture left: three presses, and one more held with Shift.
      await (await page.$('#preview')).focus();
      for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowUp');
      assert.deepEqual(await anchor(), ['28', '50', '28']);
      await page.keyboard.down('Shift');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.up('Shift');
      assert.deepEqual(await anchor(), ['38', '50', '38']);
      assert.deepEqual(await get(page, 'Download .lcd', 'wide-1.lcd'), want(38));

      // Turned half a turn, the preview shows the picture's left on its right: the same drag moves the other way.
      await chooseOption(page, 'Rotate', '180°');
      await drag(64);
      assert.deepEqual(await anchor(), ['63', '50', '63']);
      assert.deepEqual(await get(page, 'Download .lcd', 'wide-1.lcd'),
        Buffer.concat(wide.map((picture) => nativeFrame(picture, { fit: 'Fill', anchorX: 63, rotation: '180°' }))));
      await closePage(opened);
    });

    test('Invert, Rotate 180°, Rotate at 180°, Mirror and Flip change BMP and .lcd frames exactly; a quarter turn is refused; the other settings do not', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [example, fixture('two.lcd')]);
      const exact = [commandOutput('pixfold', example, 'example.lcd'), ...lcdFrames];
      const settings = {};
      const steps = [
        ['Invert', async () => { await click(await control(page, 'Invert')); settings.invert = true; }],
        ['Rotate 180°', async () => { await click(await control(page, 'Rotate 180°')); settings.rotate = true; }],
        ['Mirror', async () => { await click(await control(page, 'Mirror')); settings.mirror = true; }],
        ['Flip', async () => { await click(await control(page, 'Flip')); settings.flip = true; }],
        ['Rotate at 180°', async () => { await chooseOption(page, 'Rotate', '180°'); settings.rotation = '180°'; }],
        ['Threshold, Dithering, Fit, the position, Background and the tone', async () => {
          await slideTo(page, 'Threshold', 40);
          await click(await control(page, 'Auto levels'));
          await slideTo(page, 'Brightness', 30);
          await slideTo(page, 'Contrast', 20);
          await slideTo(page, 'Gamma', 15);
          await chooseOption(page, 'Dithering', 'Bayer');
          await chooseOption(page, 'Fit', 'Fill');
          await slideTo(page, 'Horizontal position', 10);
          await chooseOption(page, 'Background', 'Black');
        }],
      ];
      for (const [name, step] of steps) {
        await step();
        assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'),
          Buffer.concat(exact.map((frame) => orientedFrame(frame, settings))), `after ${name}`);
      }
      // A quarter turn cannot be exact: the downloads refuse, naming the frames.
      const refusal = 'pixfold.bmp, two.lcd #0, two.lcd #1: exact frames cannot be turned by 90° or 270°; ' +
        'choose Rotate 0° or 180°, or open the pictures they were made from.';
      for (const rotation of ['90°', '270°']) {
        await chooseOption(page, 'Rotate', rotation);
        for (const name of ['Download .lcd', 'Download C']) {
          await page.$eval('#errors', (e) => { e.textContent = ''; });
          await click(await button(page, name));
          await page.waitForFunction(() => document.getElementById('errors').textContent !== '');
          assert.equal(await page.$eval('#errors', (e) => e.innerText.trim()), refusal, `${rotation}, ${name}`);
        }
      }
      await chooseOption(page, 'Rotate', '0°');
      delete settings.rotation;
      assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'),
        Buffer.concat(exact.map((frame) => orientedFrame(frame, settings))), 'back at 0°');
      await closePage(opened);
    });

    test('a .lcd file shows its frames and gives pixunfold\'s .bmp of each', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('two.lcd')]);
      assert.deepEqual(await stripNames(page), ['two.lcd #0', 'two.lcd #1']);
      assert.match(await text(page, '#notes'), /two\.lcd: the last 100 bytes are not a whole frame and are left out\./);
      writeFileSync(fixture('frame-a.lcd'), lcdFrames[0]);
      writeFileSync(fixture('frame-b.lcd'), lcdFrames[1]);
      assert.deepEqual(await get(page, 'Download .bmp', 'two_0.bmp'), commandOutput('pixunfold', fixture('frame-a.lcd'), 'a.bmp'));
      await click(await page.$('#strip li:nth-child(2) button'));
      assert.deepEqual(await get(page, 'Download .bmp', 'two_1.bmp'), commandOutput('pixunfold', fixture('frame-b.lcd'), 'b.bmp'));
      assert.deepEqual(await get(page, 'Download .lcd', 'two.lcd'), Buffer.concat(lcdFrames));
      await closePage(opened);
    });

    test('a C array or hex dump, opened or pasted, gives pixprep\'s exact frames, and a fault is said as pixprep says it', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const pixprep = (args) => { run('pixprep', [...args, fixture('c-out.lcd')]); return readFileSync(fixture('c-out.lcd')); };
      await chooseFiles(page, [fixture('two-frames.c'), fixture('shaded.h')]);
      assert.deepEqual(await stripNames(page), ['shaded.h', 'two-frames.c #0', 'two-frames.c #1']);
      assert.match(await text(page, '#preview-caption'), /^shaded\.h, frame 0 of frames 0–2, exact: \d+ of 16384 pixels lit$/);
      const both = [fixture('shaded.h'), fixture('two-frames.c')];
      // The frames they were made from, as pixprep reads them back.
      const expected = Buffer.concat([nativeFrame(shaded, {}), ...lcdFrames]);
      assert.deepEqual(Buffer.concat(both.map((path) => pixprep([path]))), expected);
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), expected);
      await click(await control(page, 'Invert'));
      await click(await control(page, 'Mirror'));
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'),
        Buffer.concat(both.map((path) => pixprep(['-i', '--mirror', path]))));

      // Pasted, as a person pastes it into the box.
      await click(await page.$('::-p-text(Paste a C array or hex dump)'));
      const paste = async (words) => {
        const before = await page.evaluate(() => Number(document.body.dataset.opened || 0));
        const box = await control(page, 'C array or hex dump');
        await box.evaluate((field) => { field.select(); });
        await box.focus();
        await page.evaluate((t) => document.execCommand('insertText', false, t), words);
        await click(await button(page, 'Open pasted C array'));
        await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, before);
      };
      await paste(dumpText);
      assert.equal(await text(page, '#errors'), '');
      assert.deepEqual(await stripNames(page), ['pasted.h']);
      assert.deepEqual(await get(page, 'Download .lcd', 'pasted.lcd'), pixprep(['-i', '--mirror', fixture('dump.txt')]));
      await paste(badText);
      assert.equal(await text(page, '#errors'), `pasted.h: ${pixprepComplaint('bad.h')}.`);
      assert.equal(await text(page, '#errors'), 'pasted.h: line 3: `0xZZ` is not a byte.');
      assert.deepEqual(await stripNames(page), ['pasted.h']);
      await chooseFiles(page, [fixture('short.txt')]);
      assert.equal(await text(page, '#errors'), `short.txt: ${pixprepComplaint('short.txt')}.`);
      assert.equal(await text(page, '#errors'), 'short.txt: holds 2047 bytes, not a whole number of 2048-byte frames.');
      await closePage(opened);
    });

    test('the C header has the names pixprep and pixfold_add_frames give, or the core\'s refusal', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      let rows = 0;
      for (const row of namesCases) {
        if (new Set(row.names).size !== row.names.length) continue;  // one picture twice: the page opens it once
        ++rows;
        await chooseFiles(page, row.paths);
        assert.deepEqual(await stripNames(page), row.names, `${row.line}: the page orders the pictures otherwise`);
        await setText(page, 'C name', row.array);
        // The names are shown before anything is downloaded.
        const shownNames = await page.$eval('#c-names', (e) => e.innerText.trim());
        if (row.constants !== null) {
          const listed = row.constants.split(' ').map((constant) => constant.replace('=', ' = ')).join(', ');
          assert.equal(shownNames, `In C: the array ${row.array}, ${listed}, ${row.array.toUpperCase()}_COUNT = ${row.names.length}; ` +
            `the files ${row.array}.lcd and ${row.array}.h.`, row.line);
          const header = (await get(page, 'Download C', `${row.array}.h`)).toString();
          const prefix = row.array.toUpperCase();
          const defines = [...header.matchAll(/#define ([A-Z0-9_]+) ([0-9]+)\n/g)];
          const constants = defines.filter(([, name]) => name !== `${prefix}_COUNT`).map(([, name, index]) => `${name}=${index}`);
          assert.equal(constants.join(' '), row.constants, row.line);
          assert.match(header, new RegExp(`#define ${prefix}_COUNT ${row.names.length}\n`), row.line);
          assert.equal(await text(page, '#errors'), '', row.line);
        } else {
          assert.equal(shownNames, `Download C refuses this: ${row.refusal}`, row.line);
          await click(await button(page, 'Download C'));
          await page.waitForFunction(() => document.getElementById('errors').textContent !== '');
          assert.equal(await page.$eval('#errors', (e) => e.innerText.trim()), row.refusal, row.line);
          await click(await button(page, 'Copy C'));
          assert.equal(await page.$eval('#errors', (e) => e.innerText.trim()), row.refusal, row.line);
        }
      }
      assert.ok(rows > 0, 'no row of the table of names');
      await closePage(opened);
    });

    test('several pictures make one animation, in order in the strip, the .lcd and the C header', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, sequence.map(({ name }) => fixture(name)).reverse());
      assert.deepEqual(await stripNames(page), ['frame-1.png', 'frame-9.png', 'frame-10.png']);
      const want = Buffer.concat(sequence.map(({ picture }) => nativeFrame(picture, {})));
      assert.deepEqual(await get(page, 'Download .lcd', 'frame-1.lcd'), want);

      await setText(page, 'C name', 'screens');
      assert.equal(await text(page, '#c-names'), 'In C: the array screens, SCREENS_FRAME_1 = 0, SCREENS_FRAME_9 = 1, ' +
        'SCREENS_FRAME_10 = 2, SCREENS_COUNT = 3; the files screens.lcd and screens.h.');
      const header = (await get(page, 'Download C', 'screens.h')).toString();
      assert.match(header, /#define SCREENS_FRAME_1 0\n#define SCREENS_FRAME_9 1\n#define SCREENS_FRAME_10 2\n#define SCREENS_COUNT 3\n/);
      assert.match(header, /static const unsigned char screens\[SCREENS_COUNT\]\[2048\] = \{/);
      assert.deepEqual(framesOfHeader(header, 'screens'), want);

      await click(await control(page, 'PROGMEM (AVR: keep the frames in flash)'));
      const avr = (await get(page, 'Download C', 'screens.h')).toString();
      assert.match(avr, /#if defined\(__AVR__\) && !defined\(PIXFOLD_FRAMES_PROGMEM\)\n#define PIXFOLD_FRAMES_PROGMEM __attribute__\(\(__progmem__\)\)\n/);
      assert.match(avr, /static const unsigned char screens\[SCREENS_COUNT\]\[2048\] PIXFOLD_FRAMES_PROGMEM = \{/);
      assert.deepEqual(framesOfHeader(avr, 'screens'), want, 'off AVR the mark changes nothing');
      assert.deepEqual(framesOfHeader(avr, 'screens', ['-D__AVR__', '-Wno-attributes']), want, 'on AVR it marks the array');

      await click(await button(page, 'Copy C'));
      await page.waitForFunction(() => document.getElementById('notes').textContent + document.getElementById('errors').textContent);
      const answer = await text(page, '#notes') || await text(page, '#errors');
      assert.match(answer, /^(Copied the C header of 3 frames\.|This browser did not allow copying to the clipboard here; Download C saves the same header\.)$/);

      const captions = new Set([await text(page, '#preview-caption')]);
      const play = await button(page, 'Play');
      await click(play);
      assert.equal(await play.evaluate((b) => b.getAttribute('aria-pressed')), 'true');
      await page.waitForFunction((first) => document.getElementById('preview-caption').textContent !== first, {}, [...captions][0]);
      await click(await button(page, 'Pause'));
      assert.equal(await play.evaluate((b) => b.getAttribute('aria-pressed')), 'false');
      await closePage(opened);
    });

    test('Download .pxa packs the frames as pixprep and pixpack do, at the rate Play shows them', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const paths = sequence.map(({ name }) => fixture(name));
      await chooseFiles(page, paths);
      // Ten frames a second: each shown for pixprep's default delay, 100 ms.
      await setText(page, 'Frames per second', '10');
      await page.keyboard.press('Tab');
      const pxa = await get(page, 'Download .pxa', 'frame-1.pxa');
      run('pixprep', [...paths, fixture('sequence.pxa')]);
      assert.deepEqual(pxa, readFileSync(fixture('sequence.pxa')));
      // pixfold's player, through pixpack, gives back the page's frames.
      const lcd = await get(page, 'Download .lcd', 'frame-1.lcd');
      writeFileSync(fixture('sequence.lcd'), lcd);
      run('pixpack', ['--unpack', fixture('sequence.pxa'), fixture('unpacked.lcd')]);
      assert.deepEqual(readFileSync(fixture('unpacked.lcd')), lcd);
      // Beside Play, the sizes of both.
      const sizes = `6144 bytes raw, ${pxa.length} packed (${(6144 / pxa.length).toFixed(1)} times fewer)`;
      await page.waitForFunction((want) => document.getElementById('packed-sizes').textContent === want, {}, sizes);

      // While a change has the sizes worked out again, the controls of their
      // row stay where they are, on a wide screen and on a phone's.
      const removeAllAt = () => page.$eval('#clear', (b) => {
        const box = b.getBoundingClientRect();
        return [Math.round(box.x + window.scrollX), Math.round(box.y + window.scrollY)];
      });
      const sizesShown = () => page.waitForFunction(() => {
        const shown = document.getElementById('packed-sizes');
        return shown.textContent !== '' && getComputedStyle(shown).visibility === 'visible';
      });
      for (const width of [1280, 390]) {
        await page.setViewport({ width, height: 820 });
        await sizesShown();
        const before = await removeAllAt();
        await click(await control(page, 'Invert'));
        assert.deepEqual(await removeAllAt(), before, `${width} px wide, while the sizes are worked out`);
        await sizesShown();
        assert.deepEqual(await removeAllAt(), before, `${width} px wide, with the new sizes`);
      }
      await page.setViewport({ width: 1280, height: 820 });

      // Eight frames a second: 125 ms, as pixpack packs the same frames with that delay.
      await setText(page, 'Frames per second', '8');
      await page.keyboard.press('Tab');
      run('pixpack', ['--delay=125', fixture('sequence.lcd'), fixture('slower.pxa')]);
      assert.deepEqual(await get(page, 'Download .pxa', 'frame-1.pxa'), readFileSync(fixture('slower.pxa')));

      // The packed C header holds the same stream, its size and count named after the C name.
      await setText(page, 'C name', 'intro');
      const header = (await get(page, 'Download packed C', 'intro.h')).toString();
      const stream = readFileSync(fixture('slower.pxa'));
      assert.ok(header.includes(`#define INTRO_SIZE ${stream.length}\n#define INTRO_COUNT 3\n`), header.slice(0, 1500));
      assert.match(header, /static const unsigned char intro\[INTRO_SIZE\] = \{/);
      assert.deepEqual(framesOfHeader(header, 'intro'), stream);

      // A name the core's rules refuse is said in their words.
      await setText(page, 'C name', 'int');
      await click(await button(page, 'Download packed C'));
      assert.equal(await text(page, '#errors'), '"int" is a C or C++ keyword or names main(); choose another name for the array');
      await closePage(opened);
    });

    test('PNG pictures give pixprep\'s frames: semi-transparent, palette, animated, whatever their name', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      for (const name of ['flat.png', 'flat.data', 'ramp.png', 'palette.png', 'animated.png']) {
        await chooseFiles(page, [fixture(name)]);
        const stem = name.replace(/\..*$/, '');
        assert.equal(await text(page, '#errors'), '', name);
        assert.deepEqual(await get(page, 'Download .lcd', `${stem}.lcd`),
          commandOutput('pixprep', fixture(name), `${stem}.pixprep.lcd`), `${name}: the page's frame differs from pixprep's`);
      }
      assert.equal(await text(page, '#notes'), 'animated.png: an animated PNG; its default image is taken, as pixprep takes it.');
      assert.match(await text(page, '#preview-caption'), /^animated\.png: 16384 of 16384 pixels lit$/);

      await chooseFiles(page, [fixture('cut.png'), fixture('broken.png')]);
      assert.equal(await text(page, '#errors'),
        `broken.png: ${pixprepComplaint('broken.png')}.cut.png: ${pixprepComplaint('cut.png')}.`);
      assert.equal(pixprepComplaint('broken.png'), 'damaged PNG file: IHDR: CRC error');
      assert.equal(pixprepComplaint('cut.png'), 'truncated PNG file');
      await closePage(opened);
    });

    test('an animated GIF gives every frame where the browser decodes them one by one', { skip: !haveGif && 'ImageMagick\'s convert is not installed' }, async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('animation.gif')]);
      const lcd = await get(page, 'Download .lcd', 'animation.lcd');
      const lit = frames(lcd).map((frame) => frame.reduce((sum, byte) => sum + byte.toString(2).split('1').length - 1, 0));
      if (await page.evaluate(() => typeof ImageDecoder === 'function')) {
        assert.deepEqual(lit, [16384, 0, 8192]);
      } else {
        assert.deepEqual(lit, [16384]);
        assert.match(await text(page, '#notes'), /animation\.gif: this browser decodes only the first frame of an animated GIF\./);
      }
      await closePage(opened);
    });

    test('an animation keeps its first 1000 frames and says so, and a frame it cannot decode is named', async () => {
      for (const [name, how] of [['many.gif', ''], ['many.lcd', ', exact']]) {
        const opened = await openPage(browser, downloads);
        const { page } = opened;
        await chooseFiles(page, [fixture(name), fixture('shaded.png')]);
        // Firefox takes seconds to save a .lcd of 1000 frames: the strip and the preview show them.
        assert.equal(await page.$$eval('#strip li', (list) => list.length), 1000);
        const caption = (n) => `${name} #${n}, frame ${n} of frames 0–999${how}: ${n % 2 ? 0 : 16384} of 16384 pixels lit`;
        assert.equal(await text(page, '#preview-caption'), caption(0));
        if (!how) {
          // Decoded one by one, the frames kept are the first, in order (a click this far down takes Firefox seconds).
          await click(await page.$('#strip li:nth-child(1000) button'));
          assert.equal(await text(page, '#preview-caption'), caption(999));
        }
        assert.equal(await text(page, '#notes'), `${name}: only the first 1000 of its 1001 frames are kept: the page holds at most 1000 frames.`);
        assert.equal(await text(page, '#errors'), 'shaded.png: not opened: the page holds at most 1000 frames.');
        await closePage(opened);
      }

      // Some browsers decode a frame cut short as far as it goes, others refuse it.
      const reopened = await openPage(browser, downloads);
      const { page } = reopened;
      await chooseFiles(page, [fixture('cut.gif')]);
      const kept = await stripNames(page);
      const note = await text(page, '#notes');
      if (kept.length === 3) {
        assert.equal(note, '');
      } else {
        assert.deepEqual(kept, ['cut.gif #0', 'cut.gif #1']);
        assert.match(note, /^cut\.gif: only the first 2 of its 3 frames are kept: this browser could not decode frame 2 \(.+\)\.$/);
      }
      assert.equal(await text(page, '#preview-caption'), `cut.gif #0, frame 0 of frames 0–${kept.length - 1}: 16384 of 16384 pixels lit`);
      await closePage(reopened);
    });

    test('while pictures are read the page says so, and a later choice wins over an earlier one', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await holdSlowFiles(page);
      writeFileSync(fixture('slow.bmp'), exampleBytes);
      await handOver(page, 'drop', [{ path: fixture('slow.bmp'), type: 'image/bmp' }], { wait: false });
      await page.waitForFunction(() => document.getElementById('busy').checkVisibility());
      assert.equal(await text(page, '#busy'), 'Reading slow.bmp…');
      assert.equal(await page.$eval('#preview-section', (e) => e.getAttribute('aria-busy')), 'true');

      await chooseFiles(page, [fixture('shaded.png')]);
      assert.equal(await page.$eval('#busy', (e) => e.checkVisibility()), false);
      assert.equal(await page.$eval('#preview-section', (e) => e.getAttribute('aria-busy')), 'false');
      await page.evaluate(() => window.releaseSlowFiles());
      await page.waitForFunction(() => document.body.dataset.opened === '2');
      assert.deepEqual(await stripNames(page), ['shaded.png']);
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), nativeFrame(shaded, {}));
      assert.equal(await text(page, '#errors') + await text(page, '#notes'), '');
      await closePage(opened);
    });

    test('dropped and pasted files open as chosen ones do', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await handOver(page, 'drop', [{ path: example, type: 'image/bmp' }, { path: fixture('shaded.png'), type: 'image/png' }]);
      assert.deepEqual(await stripNames(page), ['pixfold.bmp', 'shaded.png']);
      assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'),
        Buffer.concat([commandOutput('pixfold', example, 'example.lcd'), nativeFrame(shaded, {})]));
      // Firefox builds a pasted event's clipboardData without the files a
      // script puts in; there only a real paste carries them.
      const scriptedPaste = await page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(['x'], 'x.png'));
        return new ClipboardEvent('paste', { clipboardData: transfer }).clipboardData?.files.length === 1;
      });
      if (scriptedPaste) {
        await handOver(page, 'paste', [{ path: fixture('shaded.png'), type: 'image/png' }]);
        assert.deepEqual(await stripNames(page), ['shaded.png']);
        assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), nativeFrame(shaded, {}));
      }
      await closePage(opened);
    });

    test('a file it cannot read is named, and nothing else is lost', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('shaded.png')]);
      const caption = await text(page, '#preview-caption');
      await chooseFiles(page, [fixture('noise.png'), fixture('short.lcd'), fixture('huge.svg'), fixture('empty.jpg')]);
      assert.equal(await text(page, '#errors'), 'empty.jpg: is 300 × 100 pixels, which this browser could not decode: ' +
        'the file is damaged, or needs more memory than the browser gives the page.' +
        'huge.svg: picture too large: 40000 × 10 pixels, where the page takes ' +
        'at most 32768 a side and 268435456 in all.noise.png: is not a picture this browser can read.' +
        'short.lcd: is 100 bytes, shorter than one frame of 2048 bytes.');
      assert.equal(await text(page, '#preview-caption'), caption);
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), nativeFrame(shaded, {}));

      await chooseFiles(page, [fixture('noise.png'), example]);
      assert.equal(await text(page, '#errors'), 'noise.png: is not a picture this browser can read.');
      assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'), commandOutput('pixfold', example, 'example.lcd'));
      await closePage(opened);
    });

    test('the controls are reached in order by the keyboard, and a download starts from it', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [example]);
      await page.evaluate(() => document.activeElement?.blur());
      const reached = [];
      for (let i = 0; i < 29; ++i) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => {
          const e = document.activeElement;
          return e.labels?.[0]?.textContent.trim() || e.textContent.trim() || e.id;
        }));
      }
      // The downloads come right after the preview, before the settings.
      assert.deepEqual(reached, ['Open pictures', 'Add pictures', 'Paste a C array or hex dump', 'preview',
        'Download .lcd', 'Download .bmp', 'Download C', 'Copy C', 'Download .pxa', 'Download packed C',
        '0. pixfold.bmp', 'Reset settings', 'Threshold', 'Dithering', 'Auto levels', 'Brightness', 'Contrast',
        'Gamma', 'Fit', 'Horizontal position', 'Vertical position', 'Background', 'Invert', 'Rotate', 'Rotate 180°',
        'Mirror', 'Flip', 'C name', 'PROGMEM (AVR: keep the frames in flash)']);
      await (await button(page, 'Download .lcd')).focus();
      await page.keyboard.press('Tab');
      const frame = await download(page, downloads, null, 'pixfold.bmp', () => page.keyboard.press('Enter'));
      assert.deepEqual(frame, exampleBytes);
      await closePage(opened);
    });

    test('an SVG picture is read, scaled as any other', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('half.svg')]);
      assert.match(await text(page, '#preview-caption'), /^half\.svg: 8192 of 16384 pixels lit$/);
      await closePage(opened);
    });

    test('served by a static web server, the page works as it does from disk', async () => {
      const server = await serveBuild();
      try {
        const opened = await openPage(browser, downloads, `http://127.0.0.1:${server.address().port}/pixfold.html`);
        const { page } = opened;
        await chooseFiles(page, [example, fixture('shaded.png')]);
        assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'),
          Buffer.concat([commandOutput('pixfold', example, 'example.lcd'), nativeFrame(shaded, {})]));
        await closePage(opened);
      } finally {
        server.close();
      }
    });

    test('the settings are remembered and said to be, until Reset settings takes them back to the defaults', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const labels = ['Threshold', 'Dithering', 'Fit', 'Background', 'Invert', 'Rotate 180°', 'Mirror', 'Flip',
        'PROGMEM (AVR: keep the frames in flash)'];
      const state = async (label) => (await control(page, label)).evaluate((e) => (e.type === 'checkbox' ? e.checked
        : e.tagName === 'SELECT' ? e.selectedOptions[0].textContent : e.value));
      const states = async () => { const list = []; for (const label of labels) list.push(await state(label)); return list; };
      const defaults = ['128', 'None', 'Stretch', 'White', false, false, false, false, false];
      const reload = async () => { await page.reload(); await page.waitForSelector('body[data-ready="true"]'); };
      assert.equal(await text(page, '#remembered-note'), '', 'a first visit has the defaults');

      await slideTo(page, 'Threshold', 77);
      await chooseOption(page, 'Dithering', 'Atkinson');
      await chooseOption(page, 'Fit', 'Fill');
      await click(await control(page, 'Rotate 180°'));
      await chooseOption(page, 'Background', 'Black');
      await click(await control(page, 'Flip'));
      await click(await control(page, 'PROGMEM (AVR: keep the frames in flash)'));
      await reload();
      assert.deepEqual(await states(), ['77', 'Atkinson', 'Fill', 'Black', false, true, false, true, true]);
      assert.equal(await page.$eval('#threshold-value', (o) => o.value), '77');
      assert.match(await text(page, '#remembered-note'), new RegExp('^These are the settings you left here on .*\\d.*, not the defaults: ' +
        'Threshold 77, Dithering Atkinson, Fit Fill, Background Black, Rotate 180°, Flip, PROGMEM\\.$'));
      await chooseFiles(page, [fixture('shaded.png')]);
      const remembered = { threshold: 77, dithering: 'Atkinson', fit: 'Fill', rotate: true, background: 'Black', flip: true };
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), nativeFrame(shaded, remembered));

      await click(await button(page, 'Reset settings'));
      assert.deepEqual(await states(), defaults);
      assert.equal(await page.$eval('#threshold-value', (o) => o.value), '128');
      assert.equal(await text(page, '#remembered-note'), 'The settings are the defaults.');
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), nativeFrame(shaded, {}));
      await reload();
      assert.deepEqual(await states(), defaults);
      assert.equal(await text(page, '#remembered-note'), '');

      // Settings changed back to the defaults by hand are not said to be remembered either.
      await click(await control(page, 'Invert'));
      await reload();
      assert.match(await text(page, '#remembered-note'), /^These are the settings you left here on .*, not the defaults: Invert\.$/);
      await click(await control(page, 'Invert'));
      assert.equal(await text(page, '#remembered-note'), '');
      await closePage(opened);
    });

    test('on a phone the preview and Download .lcd are on the first screen, and nothing scrolls sideways', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const gifFrames = await page.evaluate(() => typeof ImageDecoder === 'function');
      // Twelve frames: a GIF where the browser decodes one frame after another, else a .lcd file.
      const twelve = fixture(gifFrames ? 'twelve.gif' : 'twelve.lcd');
      writeFileSync(fixture('twelve.gif'), gifOf(Array.from({ length: 12 }, (_, i) => i % 2)));
      writeFileSync(fixture('twelve.lcd'), Buffer.concat(Array.from({ length: 12 }, () => lcdFrames[0])));
      const box = (selector) => page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
      for (const [width, height] of [[390, 844], [320, 568]]) {
        await page.setViewport({ width, height });
        for (const files of [[example], [twelve]]) {
          await chooseFiles(page, files);
          const where = `${width} × ${height}, ${basename(files[0])}`;
          assert.equal(await page.evaluate(() => window.scrollY), 0, where);
          assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, `${where}: scrolls sideways`);
          for (const selector of ['#preview-frame', '#download-lcd', '#play', '#strip', '#settings']) {
            const found = await box(selector);
            assert.ok(found.left >= 0 && found.right <= width, `${where}: ${selector} leaves the screen's width`);
          }
          if (width === 390) {
            for (const selector of ['#preview-frame', '#download-lcd']) {
              assert.ok((await box(selector)).bottom <= height, `${where}: ${selector} is below the first screen`);
            }
          }
          if (files[0] === twelve) {
            // The frames are a strip that scrolls sideways: one row, not a column down the page.
            assert.equal(await page.$$eval('#strip li', (list) => list.length), 12);
            // Its thumbnails are drawn as they come into view: the row is judged once they are.
            const oneRow = () => {
              const items = document.querySelectorAll('#strip li');
              return items[0].getBoundingClientRect().top === items[items.length - 1].getBoundingClientRect().top;
            };
            await page.waitForFunction(oneRow, { timeout: 5000 }).catch(() => {});
            assert.ok(await page.evaluate(oneRow), `${where}: the strip wraps`);
            assert.ok(await page.$eval('#strip', (e) => e.scrollWidth > e.clientWidth), `${where}: the strip does not scroll`);
          }
        }
      }
      await closePage(opened);
    });

    test('frames are numbered from 0 on the screen, in file names and in constants, as pixprep names them', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const labels = () => page.$$eval('#strip button', (list) => list.map((b) => b.textContent));
      await chooseFiles(page, [fixture('two.lcd')]);
      assert.deepEqual(await labels(), ['0. two.lcd #0', '1. two.lcd #1']);
      await click(await page.$('#strip li:nth-child(2) button'));
      assert.match(await text(page, '#preview-caption'), /^two\.lcd #1, frame 1 of frames 0–1, exact: \d+ of 16384 pixels lit$/);
      writeFileSync(fixture('second.lcd'), lcdFrames[1]);
      assert.deepEqual(await get(page, 'Download .bmp', 'two_1.bmp'), commandOutput('pixunfold', fixture('second.lcd'), 'second.bmp'));
      assert.equal(await text(page, '#c-names'), 'In C: the array two, TWO_TWO_0 = 0, TWO_TWO_1 = 1, TWO_COUNT = 2; the files two.lcd and two.h.');
      assert.match((await get(page, 'Download C', 'two.h')).toString(), /#define TWO_TWO_0 0\n#define TWO_TWO_1 1\n#define TWO_COUNT 2\n/);

      if (await page.evaluate(() => typeof ImageDecoder === 'function')) {
        await chooseFiles(page, [fixture('delays.gif')]);
        assert.deepEqual(await labels(), ['0. delays.gif #0', '1. delays.gif #1', '2. delays.gif #2']);
        const defines = (header) => header.toString().split('\n').filter((line) => line.startsWith('#define DELAYS_')).join('\n');
        const pageHeader = await get(page, 'Download C', 'delays.h');
        assert.equal(defines(pageHeader), defines(commandOutput('pixprep', fixture('delays.gif'), 'delays.h')));
        assert.equal(defines(pageHeader), '#define DELAYS_DELAYS_0 0\n#define DELAYS_DELAYS_1 1\n#define DELAYS_DELAYS_2 2\n#define DELAYS_COUNT 3');
      }
      await closePage(opened);
    });

    test('Play shows each frame for its GIF delay, and a frame without one by the frames per second', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      if (!(await page.evaluate(() => typeof ImageDecoder === 'function'))) {
        await closePage(opened);
        return;  // this browser gives a GIF's first frame alone
      }
      await chooseFiles(page, [fixture('delays.gif')]);
      assert.equal(await text(page, '#timing'), 'Each frame plays for its own delay: 100 to 800 ms.');
      // How long each frame stays, from the times the caption changes, over one round and a frame.
      const played = async (count) => {
        await page.evaluate(() => {
          window.shown = [];
          if (window.watching) return;
          const caption = document.getElementById('preview-caption');
          window.watching = new MutationObserver(() => window.shown.push([caption.textContent, performance.now()]));
          window.watching.observe(caption, { childList: true, characterData: true, subtree: true });
        });
        await click(await button(page, 'Play'));
        await page.waitForFunction((n) => window.shown.length > n, { timeout: 10000 }, count);
        await click(await button(page, 'Pause'));
        const shown = await page.evaluate(() => window.shown);
        return shown.slice(1, count + 1).map(([caption, at], i) => [Number(/frame (\d+)/.exec(shown[i][0])[1]), at - shown[i][1]]);
      };
      const near = (stays, wanted) => {
        for (const [frame, lasted] of stays) {
          const delay = wanted[frame];
          assert.ok(Math.abs(lasted - delay) < Math.max(120, 0.3 * delay), `frame ${frame} stayed ${lasted} ms, not ${delay}`);
        }
      };
      near(await played(3), [800, 100, 400]);

      await chooseFiles(page, [fixture('shaded.png')], 'Add pictures');
      assert.equal(await text(page, '#timing'), '3 of 4 frames play for their own delay (100 to 800 ms); the others by the frames per second.');
      await setText(page, 'Frames per second', '4');
      await page.keyboard.press('Tab');
      await click(await page.$('#strip li:nth-child(1) button'));
      near(await played(4), [800, 100, 400, 250]);
      await closePage(opened);
    });

    test('Add pictures puts frames after those open, within the same limit, and names a picture opened twice', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('shaded.png')]);
      await chooseFiles(page, [fixture('two.lcd'), example], 'Add pictures');
      assert.deepEqual(await stripNames(page), ['shaded.png', 'pixfold.bmp', 'two.lcd #0', 'two.lcd #1']);
      assert.match(await text(page, '#preview-caption'), /^pixfold\.bmp, frame 1 of frames 0–3, exact: /);
      assert.equal(await (await control(page, 'C name')).evaluate((e) => e.value), 'shaded');
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'),
        Buffer.concat([nativeFrame(shaded, {}), commandOutput('pixfold', example, 'example.lcd'), ...lcdFrames]));

      await chooseFiles(page, [fixture('shaded.png')], 'Add pictures');
      assert.equal(await text(page, '#notes'),
        'shaded.png: a picture of this name is already open; the C header takes them as one picture, with the first one\'s index.');
      assert.match((await get(page, 'Download C', 'shaded.h')).toString(),
        /#define SHADED_SHADED 0\n#define SHADED_PIXFOLD 1\n#define SHADED_TWO_0 2\n#define SHADED_TWO_1 3\n#define SHADED_COUNT 5\n/);

      // Open replaces them; Add then fills the page up to its limit and no further.
      await chooseFiles(page, [fixture('most.lcd')]);
      assert.equal(await page.$$eval('#strip li', (list) => list.length), 999);
      await chooseFiles(page, [fixture('two.lcd')], 'Add pictures');
      assert.equal(await text(page, '#notes'), 'two.lcd: the last 100 bytes are not a whole frame and are left out.' +
        'two.lcd: only the first 1 of its 2 frames is kept: the page holds at most 1000 frames.');
      await chooseFiles(page, [fixture('shaded.png')], 'Add pictures');
      assert.equal(await text(page, '#errors'), 'shaded.png: not opened: the page holds at most 1000 frames.');
      assert.equal(await page.$$eval('#strip li', (list) => list.length), 1000);
      await closePage(opened);
    });

    // The tab's own memory, as the system counts it, where the browser's
    // processes can be looked at: Chromium's, on Linux.
    test(`${PHOTOS} photos of 2.4 megapixels take at most 250 MB of the tab's memory, before and after Fit changes`, {
      skip: (engine !== 'chromium' && 'the memory of Chromium\'s processes alone is measured') ||
        (!existsSync('/proc/self/smaps_rollup') && 'the system counts no process\'s memory here') ||
        (!photoMade && 'ImageMagick\'s convert is not installed'),
    }, async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      page.setDefaultTimeout(120000);
      const session = await page.createCDPSession();
      const settled = async () => { await session.send('HeapProfiler.collectGarbage'); return rendererMemory(browser); };
      const atRest = await settled();
      assert.ok(atRest, 'the tab\'s renderer process is found');
      await chooseFiles(page, photos);
      assert.equal(await page.$$eval('#strip li', (list) => list.length), PHOTOS);
      const holding = await settled();
      await chooseOption(page, 'Fit', 'Fill');
      await page.waitForFunction(() => !document.getElementById('download-lcd').disabled);
      const changed = await settled();
      for (const [when, figures] of [['holding them', holding], ['after Fit changed', changed]]) {
        assert.ok(figures.own <= 250e6, `${when}: ${figures.own} bytes (${atRest.own} at rest)`);
      }
      await closePage(opened);
    });

    if (engine === 'chromium' && screenshot) {
      test('the screenshot for the README', async () => {
        const opened = await openPage(browser, downloads);
        const { page } = opened;
        await page.setViewport({ width: 1200, height: 640 });
        await chooseFiles(page, [fixture('shaded.png'), join(fixtures, 'recipes', 'drawing.png'), example]);
        await chooseOption(page, 'Dithering', 'Floyd–Steinberg');
        await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
        await page.screenshot({ path: screenshot });
        await closePage(opened);
      });
    }
  });
}

after(() => {
  if (readdirSync(work).length === 0) throw new Error('no fixtures were made');
});
