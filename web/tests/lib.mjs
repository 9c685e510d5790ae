// What the page's tests, the module check and the benchmark share: where the
// build is, the native programs, a PNG writer, and a browser with the page.
import { spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const REPOSITORY = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// The build folder: PIXFOLD_BUILD, or build in the repository.
export const BUILD = resolve(process.env.PIXFOLD_BUILD || join(REPOSITORY, 'build'));
export const PAGE = join(BUILD, 'pixfold.html');
export const PAGE_URL = pathToFileURL(PAGE).href;
export const FRAME_SIZE = 2048;

// A folder of its own under the system's temporary folder, removed with
// everything in it when the process ends.
const scratchFolders = [];
process.on('exit', () => {
  for (const folder of scratchFolders) rmSync(folder, { recursive: true, force: true });
});
export function scratchFolder() {
  const folder = mkdtempSync(join(tmpdir(), 'pixfold-page-'));
  scratchFolders.push(folder);
  return folder;
}

// Runs one of the build's programs; its standard output, or a thrown error
// that holds its standard error.
export function run(program, args, input) {
  const result = spawnSync(join(BUILD, program), args, { input, maxBuffer: 1 << 30 });
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${program} ${args.join(' ')} failed (${result.status}): ${result.stderr}`);
  }
  return result.stdout;
}

// The page's labels of the settings' values, in the order the page lists
// them, and the names the commands give them: written here by hand, so that
// what the page offers, and what each choice means, is held against them.
export const FIT = { Stretch: 'stretch', Fit: 'fit', Fill: 'fill' };
export const DITHERING = { None: 'none', 'Floyd–Steinberg': 'floyd-steinberg', Atkinson: 'atkinson', Bayer: 'bayer' };
export const PAPER = { White: 'white', Black: 'black' };
export const ROTATION = { '0°': '0', '90°': '90', '180°': '180', '270°': '270' };
export const DEFAULTS = {
  threshold: 128, dithering: 'None', fit: 'Stretch', anchorX: 50, anchorY: 50, background: 'White', invert: false,
  rotation: '0°', rotate: false, mirror: false, flip: false, autoLevels: false, brightness: 100, contrast: 100,
  gamma: 100,
};

// A test's settings, given by the page's labels, as the commands name them.
export function commandSettings(settings) {
  const s = { ...DEFAULTS, ...settings };
  return {
    threshold: s.threshold, dither: DITHERING[s.dithering], fit: FIT[s.fit], 'anchor-x': s.anchorX,
    'anchor-y': s.anchorY, background: PAPER[s.background], invert: +s.invert, rotate: ROTATION[s.rotation],
    'rotate-180': +s.rotate, mirror: +s.mirror, flip: +s.flip,
    'auto-levels': +s.autoLevels, brightness: s.brightness, contrast: s.contrast, gamma: s.gamma,
  };
}

// A frame's pixels moved one at a time by the plain layout (pixel (x, y) is
// bit y % 8 of byte 256 * (y >> 3) + x): turned, mirrored, flipped, then
// inverted, as a test's settings say; a rotation of 180° is one more half turn.
export function orientedFrame(frame, settings) {
  const s = { ...DEFAULTS, ...settings };
  const lit = (x, y) => (frame[256 * (y >> 3) + x] >> (y % 8)) & 1;
  const result = Buffer.alloc(FRAME_SIZE);
  for (let y = 0; y < 64; ++y) {
    for (let x = 0; x < 256; ++x) {
      let [tx, ty] = s.rotate !== (s.rotation === '180°') ? [255 - x, 63 - y] : [x, y];
      if (s.mirror) tx = 255 - tx;
      if (s.flip) ty = 63 - ty;
      if (lit(x, y) !== (s.invert ? 1 : 0)) result[256 * (ty >> 3) + tx] |= 1 << (ty % 8);
    }
  }
  return result;
}

// The native library's frame of an RGBA picture with the page's settings.
export function nativeFrame({ width, height, pixels }, settings) {
  const named = Object.entries(commandSettings(settings)).map(([name, value]) => `${name}=${value}`);
  return run('web/prepare_raw', [String(width), String(height), ...named], pixels);
}

// A deterministic stream of pseudo-random 32-bit numbers (xorshift32).
export function seeded(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state;
  };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// One PNG chunk: length, type, data, CRC.
export function pngChunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

export const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// The IHDR chunk of a picture not interlaced.
export function pngHeader(width, height, bitDepth, colourType) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([bitDepth, colourType, 0, 0, 0], 8);
  return pngChunk('IHDR', header);
}

// The zlib stream of rows of `rowBytes` bytes each, unfiltered.
export function pngImageData(bytes, rowBytes) {
  const height = bytes.length / rowBytes;
  const rows = Buffer.alloc((rowBytes + 1) * height);
  for (let y = 0; y < height; ++y) {
    Buffer.from(bytes.buffer, bytes.byteOffset + rowBytes * y, rowBytes).copy(rows, (rowBytes + 1) * y + 1);
  }
  return deflateSync(rows);
}

// An 8-bit RGBA PNG with no colour information, so a browser takes its
// stored values as they are.
export function pngFile({ width, height, pixels }) {
  return Buffer.concat([PNG_SIGNATURE, pngHeader(width, height, 8, 6),
    pngChunk('IDAT', pngImageData(pixels, 4 * width)), pngChunk('IEND', Buffer.alloc(0))]);
}

// An opaque picture with shades, edges and noise, for the settings to act on.
export function testPicture(width, height, seed) {
  const random = seeded(seed);
  const pixels = new Uint8Array(4 * width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = 4 * (width * y + x);
      const shade = Math.floor((255 * x) / (width - 1));
      const inDisc = (x - width / 3) ** 2 + (y - height / 2) ** 2 < (height / 3) ** 2;
      const noise = (random() % 41) - 20;
      const clamp = (v) => Math.max(0, Math.min(255, v));
      pixels[at] = clamp((inDisc ? 40 : shade) + noise);
      pixels[at + 1] = clamp((y * 255) / (height - 1) + noise);
      pixels[at + 2] = clamp(inDisc ? 200 : 255 - shade);
      pixels[at + 3] = 255;
    }
  }
  return { width, height, pixels };
}

function onPath(names) {
  for (const name of names) {
    for (const folder of (process.env.PATH || '').split(delimiter)) {
      const path = join(folder, name);
      try { accessSync(path, constants.X_OK); return path; } catch { /* not here */ }
    }
  }
  return null;
}

// The browsers: found on PATH, or named by PIXFOLD_CHROMIUM and PIXFOLD_FIREFOX.
export const ENGINES = {
  chromium: { browser: 'chrome', path: process.env.PIXFOLD_CHROMIUM || onPath(['chromium-headless-shell', 'chromium', 'google-chrome']) },
  firefox: { browser: 'firefox', path: process.env.PIXFOLD_FIREFOX || onPath(['firefox-esr', 'firefox']) },
};

// Starts a headless browser whose downloads land in `downloads`.
export async function launch(engine, downloads) {
  const { browser, path } = ENGINES[engine];
  const args = [];
  if (engine === 'chromium') {
    // A closed network refuses Chromium's own background connections; as
    // root it starts only without its sandbox.
    args.push('--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync');
    if (process.getuid?.() === 0) args.push('--no-sandbox');
  }
  return puppeteer.launch({
    browser, executablePath: path, headless: true, args,
    downloadBehavior: { policy: 'allow', downloadPath: downloads },
    // Firefox saves downloads where its preferences say, without asking.
    extraPrefsFirefox: {
      'browser.download.folderList': 2, 'browser.download.dir': downloads, 'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false, 'browser.download.start_downloads_in_tmp_dir': false,
    },
  });
}

// The page (from disk unless `url` says otherwise) in a browser context of its
// own, so that no page sees another's remembered settings, with every request
// and console error it makes kept.
export async function openPage(browser, downloads, url = PAGE_URL) {
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await context.newPage();
  const seen = { requests: [], errors: [] };
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('console', (message) => { if (message.type() === 'error') seen.errors.push(message.text()); });
  page.on('pageerror', (error) => seen.errors.push(String(error)));
  await page.setViewport({ width: 1280, height: 820 });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, seen, context, url };
}

// Chooses files in the page's file field (Open pictures, or the one the label
// names), as a person does, and waits until the page has read them.
export async function chooseFiles(page, paths, label = 'Open pictures') {
  const before = await page.evaluate(() => Number(document.body.dataset.opened || 0));
  const field = await control(page, label);
  await field.uploadFile(...paths);
  await page.waitForFunction((n) => Number(document.body.dataset.opened || 0) > n, {}, before);
}

// Presses the button with this name (or does `press`) and returns the bytes
// of the file it downloads, removing the file.
export async function download(page, folder, buttonName, fileName, press) {
  const path = join(folder, fileName);
  rmSync(path, { force: true });
  if (buttonName) {
    // While the page prepares the pictures again it offers no download.
    await page.waitForFunction((name) => [...document.querySelectorAll('button')]
      .some((b) => b.textContent === name && !b.disabled), {}, buttonName);
  }
  await (press ? press() : click(await button(page, buttonName)));
  const deadline = Date.now() + 15000;
  for (;;) {
    try {
      if (statSync(path).size > 0 && !readdirSync(folder).some((f) => /\.(crdownload|part)$/.test(f))) break;
    } catch { /* not there yet */ }
    if (Date.now() > deadline) throw new Error(`${buttonName ?? 'the key'} gave no ${fileName}; the folder holds ${readdirSync(folder)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
  const bytes = readFileSync(path);
  rmSync(path);
  return bytes;
}

// Controls found on each page, by what they were asked for: an element, with
// what its accessible name is computed from when it was found.
const foundControls = new WeakMap();

// What an element's accessible name and its place in the accessibility tree
// are computed from: its text, the labels and ARIA attributes that name it,
// whether it is rendered. Two equal answers are the same name.
function nameSources(element) {
  const referenced = (attribute) => (element.getAttribute(attribute) ?? '').split(/\s+/)
    .map((id) => document.getElementById(id)?.textContent ?? null);
  const e = element;
  return JSON.stringify([e.isConnected, e.checkVisibility({ visibilityProperty: true }), e.tagName, e.type ?? null,
    e.getAttribute('role'), e.getAttribute('aria-label'), referenced('aria-labelledby'), e.getAttribute('aria-hidden'),
    e.getAttribute('title'), e.textContent, [...(e.labels ?? [])].map((label) => label.textContent)]);
}

// The element `find` finds on this page, looked up again only when it has
// left the document or anything its name is computed from has changed since
// it was found: asking the browser's accessibility tree is slow (a good part
// of a second in Firefox), and a test asks for the same button many times.
async function remembered(page, key, find) {
  let known = foundControls.get(page);
  if (!known) foundControls.set(page, known = new Map());
  const earlier = known.get(key);
  if (earlier) {
    // A handle of a document since reloaded throws: it is looked up again.
    const now = await earlier.element.evaluate(nameSources).catch(() => null);
    if (now === earlier.sources) return earlier.element;
    known.delete(key);
  }
  const element = await find();
  known.set(key, { element, sources: await element.evaluate(nameSources) });
  return element;
}

// Clicks the element as a person does, as puppeteer's locators click:
// scrolled into view, enabled, and once it has stopped moving there. The page
// can still move it as the click comes (a text that appears a moment after a
// change can wrap a row anew): a click that reached nothing that acts is
// given again, as a person clicks again; one that reached another control
// fails here, by name.
export async function click(element) {
  for (let attempt = 1; ; ++attempt) {
    await element.evaluate(() => {
      if (!window.clicksReached) document.addEventListener('click', (event) => { window.clicksReached.push(event.target); }, true);
      window.clicksReached = [];
    });
    await element.asLocator().click();
    const missed = await element.evaluate((e) => {
      const reached = window.clicksReached;
      window.clicksReached = [];
      if (reached.some((target) => e.contains(target))) return null;
      const acting = reached.filter((target) => target.closest('button, input, select, textarea, label, a, [tabindex]'));
      return { names: reached.map((t) => t.id || t.tagName).join(', ') || 'nothing', acting: acting.length > 0 };
    });
    if (missed === null) return;
    if (missed.acting || attempt === 3) {
      throw new Error(`a click meant for ${await element.evaluate((e) => e.id || e.tagName)} reached ${missed.names}`);
    }
  }
}

// The button whose accessible name, as the browser computes it, is `name`.
export async function button(page, name) {
  return remembered(page, `button ${name}`, async () => {
    const found = await page.$(`aria/${name}[role="button"]`);
    if (!found) throw new Error(`no button named "${name}"`);
    return found;
  });
}

// The control a label names: by its accessible name, or, for a file field
// (whose accessible node is inside the browser's own shadow tree), through
// the label element that shows this text.
export async function control(page, label) {
  return remembered(page, `control ${label}`, async () => {
    const found = await page.$(`aria/${label}`);
    if (found && await found.evaluate((e) => e.matches('input:not([type="file"]), select, textarea, button'))) return found;
    const handle = await page.evaluateHandle((text) =>
      [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === text)?.control ?? null, label);
    const element = handle.asElement();
    if (!element) throw new Error(`no control labelled "${label}"`);
    return element;
  });
}

export function frames(bytes) {
  const list = [];
  for (let at = 0; at < bytes.length; at += FRAME_SIZE) list.push(bytes.subarray(at, at + FRAME_SIZE));
  return list;
}

// The memory of the page's renderer process in a Chromium that puppeteer
// started, as Linux counts it: its resident set now and at its highest, and
// the part of it that is its own (not shared with the browser's other
// processes), in bytes; of the renderer that holds the most, where there are
// several. Null where the system gives no such figures.
export function rendererMemory(browser) {
  const root = browser.process()?.pid;
  if (!root) return null;
  const parents = new Map();
  try {
    for (const name of readdirSync('/proc')) {
      if (!/^\d+$/.test(name)) continue;
      try {
        const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
        parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      } catch { /* ended meanwhile */ }
    }
  } catch {
    return null;
  }
  const descends = (pid) => { for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === root) return true; return false; };
  let largest = null;
  for (const pid of parents.keys()) {
    try {
      if (!descends(pid) || !readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('--type=renderer')) continue;
      const field = (text, name) => 1024 * Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1');
      const status = readFileSync(`/proc/${pid}/status`, 'latin1');
      const figures = {
        resident: field(rollup, 'Rss'), own: field(rollup, 'Private_Clean') + field(rollup, 'Private_Dirty'),
        highest: field(status, 'VmHWM'),
      };
      if (!largest || figures.own > largest.own) largest = figures;
    } catch { /* ended meanwhile, or not ours to read */ }
  }
  return largest;
}
