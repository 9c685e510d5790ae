// The page, as CI built it, opened from disk in real browsers and used
// through its labelled controls: every frame it shows or saves is held
// against the commands and the native library.
//
//   node browser_tests.mjs [--screenshot file.png]
//
// PIXFOLD_BUILD names the build folder (default build); PIXFOLD_ENGINES the
// browsers, "chromium,firefox" by default; PIXFOLD_CHROMIUM and PIXFOLD_FIREFOX
// their executables, when they are not on PATH.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  BUILD, DITHERING, ENGINES, FIT, FRAME_SIZE, PAPER, REPOSITORY, button, chooseFiles, control, crc32, download, frames, launch,
  nativeFrame, orientedFrame,
  openPage, PNG_SIGNATURE, pngChunk, pngFile, pngHeader, pngImageData, run, scratchFolder, seeded, testPicture,
} from './lib.mjs';

const engines = (process.env.PIXFOLD_ENGINES || 'chromium,firefox').split(',').filter(Boolean);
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

// A GIF of 1 × 1 frames, each black (0) or white (1): 16384 or 0 pixels lit.
function gifOf(colours) {
  const parts = [Buffer.from('GIF89a', 'latin1'), Buffer.from([1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255])];
  for (const colour of colours) {
    // Graphic control (a tenth of a second), image descriptor, LZW codes: clear, the colour, end.
    parts.push(Buffer.from([0x21, 0xf9, 4, 0, 10, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, colour ? 0x4c : 0x44, 1, 0]));
  }
  return Buffer.concat([...parts, Buffer.from([0x3b])]);
}
// One frame more than the page holds.
writeFileSync(fixture('many.gif'), gifOf(Array.from({ length: 1001 }, (_, i) => i % 2)));
// The same as frames, all lit then none.
writeFileSync(fixture('many.lcd'), Buffer.concat(Array.from({ length: 1001 }, (_, i) => Buffer.alloc(FRAME_SIZE, i % 2 ? 0 : 255))));
// Three frames, cut inside the third's codes.
writeFileSync(fixture('cut.gif'), gifOf([0, 1, 0]).subarray(0, 84));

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

// Moves the slider with the keyboard: Home, then one step right at a time.
async function slideTo(page, label, value) {
  const slider = await control(page, label);
  await slider.focus();
  await page.keyboard.press('Home');
  for (let i = 0; i < value; ++i) await page.keyboard.press('ArrowRight');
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
  describe(engine, { timeout: 240000 }, () => {
    let browser;
    const downloads = scratchFolder();
    const get = (page, name, file) => download(page, downloads, name, file);
    before(async () => {
      assert.ok(ENGINES[engine]?.path, `${engine} not found: install it or name it in PIXFOLD_${engine.toUpperCase()}`);
      browser = await launch(engine, downloads);
    });
    after(async () => { await browser?.close(); });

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
        writeFileSync(fixture(`${stem}.lcd`), frame);
        const check = spawnSync(join(BUILD, 'tests/recipes/check_frame'),
          [join(fixtures, 'recipes', `${stem}.expected`), fixture(`${stem}.lcd`)], { encoding: 'utf8' });
        assert.equal(check.status, 0, `${stem}: ${check.stderr}`);
        // pixprep prepares pictures with the same library: its frame is the page's, byte for byte.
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
      assert.deepEqual(await shown('Fit'), { options: Object.keys(FIT), chosen: 'Stretch' });
      assert.deepEqual(await shown('Background'), { options: Object.keys(PAPER), chosen: 'White' });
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
        ['Fit', async () => { await chooseOption(page, 'Fit', 'Fit'); settings.fit = 'Fit'; }],
        // Fit leaves room beside the picture, which is paper.
        ['Black background', async () => { await chooseOption(page, 'Background', 'Black'); settings.background = 'Black'; }],
        ['Fill', async () => { await chooseOption(page, 'Fit', 'Fill'); settings.fit = 'Fill'; }],
        ['Invert', async () => { await (await control(page, 'Invert')).click(); settings.invert = true; }],
        ['Rotate 180°', async () => { await (await control(page, 'Rotate 180°')).click(); settings.rotate = true; }],
        ['Mirror', async () => { await (await control(page, 'Mirror')).click(); settings.mirror = true; }],
        ['Flip instead of Mirror', async () => {
          await (await control(page, 'Mirror')).click(); settings.mirror = false;
          await (await control(page, 'Flip')).click(); settings.flip = true;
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

    test('Invert, Rotate 180°, Mirror and Flip change BMP and .lcd frames exactly; the other settings do not', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [example, fixture('two.lcd')]);
      const exact = [commandOutput('pixfold', example, 'example.lcd'), ...lcdFrames];
      const settings = {};
      const steps = [
        ['Invert', async () => { await (await control(page, 'Invert')).click(); settings.invert = true; }],
        ['Rotate 180°', async () => { await (await control(page, 'Rotate 180°')).click(); settings.rotate = true; }],
        ['Mirror', async () => { await (await control(page, 'Mirror')).click(); settings.mirror = true; }],
        ['Flip', async () => { await (await control(page, 'Flip')).click(); settings.flip = true; }],
        ['Threshold, Dithering, Fit and Background', async () => {
          await slideTo(page, 'Threshold', 40);
          await chooseOption(page, 'Dithering', 'Bayer');
          await chooseOption(page, 'Fit', 'Fill');
          await chooseOption(page, 'Background', 'Black');
        }],
      ];
      for (const [name, step] of steps) {
        await step();
        assert.deepEqual(await get(page, 'Download .lcd', 'pixfold.lcd'),
          Buffer.concat(exact.map((frame) => orientedFrame(frame, settings))), `after ${name}`);
      }
      await closePage(opened);
    });

    test('a .lcd file shows its frames and gives pixunfold\'s .bmp of each', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await chooseFiles(page, [fixture('two.lcd')]);
      assert.deepEqual(await stripNames(page), ['two.lcd #1', 'two.lcd #2']);
      assert.match(await text(page, '#notes'), /two\.lcd: the last 100 bytes are not a whole frame and are left out\./);
      writeFileSync(fixture('frame-a.lcd'), lcdFrames[0]);
      writeFileSync(fixture('frame-b.lcd'), lcdFrames[1]);
      assert.deepEqual(await get(page, 'Download .bmp', 'two_0.bmp'), commandOutput('pixunfold', fixture('frame-a.lcd'), 'a.bmp'));
      await (await page.$('#strip li:nth-child(2) button')).click();
      assert.deepEqual(await get(page, 'Download .bmp', 'two_1.bmp'), commandOutput('pixunfold', fixture('frame-b.lcd'), 'b.bmp'));
      assert.deepEqual(await get(page, 'Download .lcd', 'two.lcd'), Buffer.concat(lcdFrames));
      await closePage(opened);
    });

    test('a C array or hex dump, opened or pasted, gives pixprep\'s exact frames, and a fault is said as pixprep says it', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      const pixprep = (args) => { run('pixprep', [...args, fixture('c-out.lcd')]); return readFileSync(fixture('c-out.lcd')); };
      await chooseFiles(page, [fixture('two-frames.c'), fixture('shaded.h')]);
      assert.deepEqual(await stripNames(page), ['shaded.h', 'two-frames.c #1', 'two-frames.c #2']);
      assert.match(await text(page, '#preview-caption'), /^shaded\.h, frame 1 of 3, exact: \d+ of 16384 pixels lit$/);
      const both = [fixture('shaded.h'), fixture('two-frames.c')];
      // The frames they were made from, as pixprep reads them back.
      const expected = Buffer.concat([nativeFrame(shaded, {}), ...lcdFrames]);
      assert.deepEqual(Buffer.concat(both.map((path) => pixprep([path]))), expected);
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'), expected);
      await (await control(page, 'Invert')).click();
      await (await control(page, 'Mirror')).click();
      assert.deepEqual(await get(page, 'Download .lcd', 'shaded.lcd'),
        Buffer.concat(both.map((path) => pixprep(['-i', '--mirror', path]))));

      // Pasted, as a person pastes it into the box.
      await (await page.$('::-p-text(Paste a C array or hex dump)')).click();
      const paste = async (words) => {
        const before = await page.evaluate(() => Number(document.body.dataset.opened || 0));
        const box = await control(page, 'C array or hex dump');
        await box.evaluate((field) => { field.select(); });
        await box.focus();
        await page.evaluate((t) => document.execCommand('insertText', false, t), words);
        await (await button(page, 'Open pasted C array')).click();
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
        if (row.constants !== null) {
          const header = (await get(page, 'Download C', `${row.array}.h`)).toString();
          const prefix = row.array.toUpperCase();
          const defines = [...header.matchAll(/#define ([A-Z0-9_]+) ([0-9]+)\n/g)];
          const constants = defines.filter(([, name]) => name !== `${prefix}_COUNT`).map(([, name, index]) => `${name}=${index}`);
          assert.equal(constants.join(' '), row.constants, row.line);
          assert.match(header, new RegExp(`#define ${prefix}_COUNT ${row.names.length}\n`), row.line);
          assert.equal(await text(page, '#errors'), '', row.line);
        } else {
          await (await button(page, 'Download C')).click();
          await page.waitForFunction(() => document.getElementById('errors').textContent !== '');
          assert.equal(await page.$eval('#errors', (e) => e.innerText.trim()), row.refusal, row.line);
          await (await button(page, 'Copy C')).click();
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
      const header = (await get(page, 'Download C', 'screens.h')).toString();
      assert.match(header, /#define SCREENS_FRAME_1 0\n#define SCREENS_FRAME_9 1\n#define SCREENS_FRAME_10 2\n#define SCREENS_COUNT 3\n/);
      assert.match(header, /static const unsigned char screens\[SCREENS_COUNT\]\[2048\] = \{/);
      assert.deepEqual(framesOfHeader(header, 'screens'), want);

      await (await control(page, 'PROGMEM (AVR: keep the frames in flash)')).click();
      const avr = (await get(page, 'Download C', 'screens.h')).toString();
      assert.match(avr, /#if defined\(__AVR__\) && !defined\(PIXFOLD_FRAMES_PROGMEM\)\n#define PIXFOLD_FRAMES_PROGMEM __attribute__\(\(__progmem__\)\)\n/);
      assert.match(avr, /static const unsigned char screens\[SCREENS_COUNT\]\[2048\] PIXFOLD_FRAMES_PROGMEM = \{/);
      assert.deepEqual(framesOfHeader(avr, 'screens'), want, 'off AVR the mark changes nothing');
      assert.deepEqual(framesOfHeader(avr, 'screens', ['-D__AVR__', '-Wno-attributes']), want, 'on AVR it marks the array');

      await (await button(page, 'Copy C')).click();
      await page.waitForFunction(() => document.getElementById('notes').textContent + document.getElementById('errors').textContent);
      const answer = await text(page, '#notes') || await text(page, '#errors');
      assert.match(answer, /^(Copied the C header of 3 frames\.|This browser did not allow copying to the clipboard here; Download C saves the same header\.)$/);

      const captions = new Set([await text(page, '#preview-caption')]);
      const play = await button(page, 'Play');
      await play.click();
      assert.equal(await play.evaluate((b) => b.getAttribute('aria-pressed')), 'true');
      await page.waitForFunction((first) => document.getElementById('preview-caption').textContent !== first, {}, [...captions][0]);
      await (await button(page, 'Pause')).click();
      assert.equal(await play.evaluate((b) => b.getAttribute('aria-pressed')), 'false');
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
        const caption = (n) => `${name} #${n}, frame ${n} of 1000${how}: ${n % 2 ? 16384 : 0} of 16384 pixels lit`;
        assert.equal(await text(page, '#preview-caption'), caption(1));
        if (!how) {
          // Decoded one by one, the frames kept are the first, in order (a click this far down takes Firefox seconds).
          await (await page.$('#strip li:nth-child(1000) button')).click();
          assert.equal(await text(page, '#preview-caption'), caption(1000));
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
        assert.deepEqual(kept, ['cut.gif #1', 'cut.gif #2']);
        assert.match(note, /^cut\.gif: only the first 2 of its 3 frames are kept: this browser could not decode frame 3 \(.+\)\.$/);
      }
      assert.equal(await text(page, '#preview-caption'), `cut.gif #1, frame 1 of ${kept.length}: 16384 of 16384 pixels lit`);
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
      for (let i = 0; i < 16; ++i) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => {
          const e = document.activeElement;
          return e.labels?.[0]?.textContent.trim() || e.textContent.trim() || e.id;
        }));
      }
      assert.deepEqual(reached, ['Open pictures', 'Paste a C array or hex dump', 'Threshold', 'Dithering', 'Fit', 'Background', 'Invert',
        'Rotate 180°', 'Mirror', 'Flip', '1. pixfold.bmp', 'C name', 'PROGMEM (AVR: keep the frames in flash)', 'Download .lcd', 'Download .bmp',
        'Download C']);
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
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

    test('the settings are remembered', async () => {
      const opened = await openPage(browser, downloads);
      const { page } = opened;
      await slideTo(page, 'Threshold', 77);
      await chooseOption(page, 'Dithering', 'Atkinson');
      await chooseOption(page, 'Fit', 'Fill');
      await (await control(page, 'Rotate 180°')).click();
      await chooseOption(page, 'Background', 'Black');
      await (await control(page, 'Flip')).click();
      await page.reload();
      await page.waitForSelector('body[data-ready="true"]');
      const state = async (label) => (await control(page, label)).evaluate((e) => (e.type === 'checkbox' ? e.checked
        : e.tagName === 'SELECT' ? e.selectedOptions[0].textContent : e.value));
      const states = [];
      for (const label of ['Threshold', 'Dithering', 'Fit', 'Background', 'Invert', 'Rotate 180°', 'Mirror', 'Flip']) {
        states.push(await state(label));
      }
      assert.deepEqual(states, ['77', 'Atkinson', 'Fill', 'Black', false, true, false, true]);
      assert.equal(await page.$eval('#threshold-value', (o) => o.value), '77');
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
