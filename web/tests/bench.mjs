// The page's figures in headless Chromium, printed, never a failure: its size,
// the time from choosing a file to its preview, and from a slider move to the
// new preview. Each time stands beside its floor, measured in the same run:
// for a file, the browser's own decoding of it to pixels, which any page must
// pay; for a slider move, one screen refresh (16.7 ms). Then a thousand BMPs
// chosen at once, and the memory of the tab that holds a hundred photos,
// beside the page at rest.
//
//   node bench.mjs    (PIXFOLD_BUILD names the build folder, default build)
import { linkSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PAGE, REPOSITORY, chooseFiles, control, launch, openPage, rendererMemory, scratchFolder } from './lib.mjs';

const RUNS = 7;
const SLIDER_MOVES = 60;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(0)} MB`;
const BMP_FILES = 1000;
const PHOTOS = 100;

const folder = scratchFolder();
const browser = await launch('chromium', folder);
try {
  const { page } = await openPage(browser, folder);

  // The pictures, made by the browser's own encoders: smooth shading with
  // shapes and text, as a photo or a screenshot has.
  async function makePicture(width, height, type) {
    const base64 = await page.evaluate(async (w, h, t) => {
      const canvas = new OffscreenCanvas(w, h);
      const c = canvas.getContext('2d');
      const gradient = c.createLinearGradient(0, 0, w, h);
      gradient.addColorStop(0, '#fff'); gradient.addColorStop(0.5, '#7a9'); gradient.addColorStop(1, '#123');
      c.fillStyle = gradient;
      c.fillRect(0, 0, w, h);
      for (let i = 0; i < 40; ++i) {
        c.fillStyle = `hsl(${i * 37} 60% ${20 + (i % 5) * 15}%)`;
        c.beginPath();
        c.arc((i * 0.137 % 1) * w, (i * 0.291 % 1) * h, (0.02 + (i % 7) * 0.01) * w, 0, 7);
        c.fill();
      }
      c.fillStyle = '#000';
      c.font = `${Math.round(h / 8)}px sans-serif`;
      c.fillText('pixfold 256 × 64', w / 10, h / 2);
      const blob = await canvas.convertToBlob({ type: t, quality: 0.9 });
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    }, width, height, type);
    const path = join(folder, `picture-${width}x${height}.${type.split('/')[1]}`);
    writeFileSync(path, Buffer.from(base64, 'base64'));
    return path;
  }

  const pictures = [
    { label: '256 × 64 BMP (pixfold\'s shape)', path: join(REPOSITORY, 'examples/pixfold.bmp'), type: 'image/bmp' },
    { label: '1920 × 1080 PNG', path: await makePicture(1920, 1080, 'image/png'), type: 'image/png' },
    { label: '4000 × 3000 JPEG', path: await makePicture(4000, 3000, 'image/jpeg'), type: 'image/jpeg' },
  ];

  // From the file field's change event to the preview drawn from the frame.
  async function timeToPreview(paths) {
    await page.evaluate(() => {
      window.benchTimes = {};
      document.getElementById('files').addEventListener('change', () => { window.benchTimes.chosen = performance.now(); },
        { capture: true, once: true });
      document.addEventListener('pixfold-preview', () => { window.benchTimes.preview ??= performance.now(); }, { once: true });
    });
    await chooseFiles(page, [paths].flat());
    return page.evaluate(() => window.benchTimes.preview - window.benchTimes.chosen);
  }

  // The browser's own decoding of the same file to RGBA pixels.
  async function decodingFloor(path, type) {
    return page.evaluate(async (base64, t) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const start = performance.now();
      const image = await createImageBitmap(new Blob([bytes], { type: t }), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(image, 0, 0);
      context.getImageData(0, 0, image.width, image.height);
      image.close();
      return performance.now() - start;
    }, readFileSync(path).toString('base64'), type);
  }

  // One move of the slider, from its input event to the new preview.
  async function sliderMoves() {
    await (await control(page, 'Threshold')).focus();
    return page.evaluate((moves) => {
      const slider = document.getElementById('threshold');
      const times = [];
      for (let i = 0; i < moves; ++i) {
        slider.value = String(40 + ((i * 7) % 180));
        let drawn = 0;
        const onPreview = () => { drawn = performance.now(); };
        document.addEventListener('pixfold-preview', onPreview, { once: true });
        const start = performance.now();
        slider.dispatchEvent(new Event('input', { bubbles: true }));
        times.push(drawn - start);
      }
      return times;
    }, SLIDER_MOVES);
  }

  const pageBytes = statSync(PAGE).size;
  const wasmBytes = statSync(join(PAGE, '..', 'pixfold.wasm')).size;
  console.log(`page pixfold.html: ${pageBytes} bytes (aim: under 102400), of which the module ${wasmBytes} bytes before base64`);
  console.log(`${RUNS} runs each, median (fastest):`);
  for (const { label, path, type } of pictures) {
    const times = [];
    const floors = [];
    for (let i = 0; i < RUNS; ++i) {
      times.push(await timeToPreview(path));
      floors.push(await decodingFloor(path, type));
    }
    const aim = type === 'image/bmp' ? ' (aim: under 30 ms)' : '';
    console.log(`  ${label}, ${statSync(path).size} bytes: choosing it to its preview ${ms(median(times))} ` +
      `(${ms(Math.min(...times))})${aim}; the browser decoding it alone ${ms(median(floors))}`);
  }
  for (const dithering of ['0', '1']) {
    await (await control(page, 'Dithering')).select(dithering);
    const moves = await sliderMoves();
    const name = dithering === '0' ? 'no dithering' : 'Floyd–Steinberg';
    console.log(`  slider move to new preview, 4000 × 3000 picture, ${name}: ${ms(median(moves))} median, ` +
      `${ms(Math.max(...moves))} slowest of ${SLIDER_MOVES} (aim and floor: one refresh, 16.7 ms)`);
  }

  // The anchor moved in Fill, as a drag moves it: the picture on show placed
  // again from its pixels, kept since Fill read it again.
  await (await control(page, 'Fit')).select('2');
  await page.waitForFunction(() => !document.getElementById('download-lcd').disabled);
  const placements = await page.evaluate(async (moves) => {
    const slider = document.getElementById('anchor-x');
    const times = [];
    for (let i = 0; i < moves; ++i) {
      slider.value = String((i * 37) % 101);
      const start = performance.now();
      const drawn = new Promise((resolve) => document.addEventListener('pixfold-preview', resolve, { once: true }));
      slider.dispatchEvent(new Event('input', { bubbles: true }));
      await drawn;
      times.push(performance.now() - start);
    }
    return times;
  }, SLIDER_MOVES);
  console.log(`  anchor moved in Fill to the new preview, 4000 × 3000 picture: ${ms(median(placements))} median, ` +
    `${ms(Math.max(...placements))} slowest of ${SLIDER_MOVES}`);

  // A thousand BMPs of pixfold's shape, from the file field's change event
  // to the preview of the first.
  const bmps = Array.from({ length: BMP_FILES }, (_, i) => {
    const path = join(folder, `frame-${i}.bmp`);
    linkSync(join(REPOSITORY, 'examples/pixfold.bmp'), path);
    return path;
  });
  const bmpTimes = [];
  for (let i = 0; i < 3; ++i) bmpTimes.push(await timeToPreview(bmps));
  console.log(`  ${BMP_FILES} BMPs of pixfold's shape chosen at once, to the first preview: ${ms(median(bmpTimes))} ` +
    `(${ms(Math.min(...bmpTimes))}) (aim: under 600 ms)`);

  // A hundred photos of 2.4 and of 12 megapixels, each its own file.
  const photoSets = [];
  for (const [width, height] of [[1900, 1264], [4000, 3000]]) {
    const photo = await makePicture(width, height, 'image/jpeg');
    photoSets.push({
      label: `${PHOTOS} JPEG photos of ${width} × ${height}, ${statSync(photo).size} bytes each`,
      paths: Array.from({ length: PHOTOS }, (_, i) => {
        const path = join(folder, `photo-${width}-${i}.jpg`);
        linkSync(photo, path);
        return path;
      }),
    });
  }
  await browser.close();
  for (const { label, paths } of photoSets) {
    // A browser of their own, so that the tab's renderer holds nothing else.
    const alone = await launch('chromium', folder);
    try {
      const opened = await openPage(alone, folder);
      opened.page.setDefaultTimeout(300000);
      const session = await opened.page.createCDPSession();
      const settled = async () => { await session.send('HeapProfiler.collectGarbage'); return rendererMemory(alone); };
      const rest = await settled();
      if (!rest) {
        console.log('  memory: this system gives no figures of a process\'s memory');
        break;
      }
      const start = performance.now();
      await chooseFiles(opened.page, paths);
      const openedIn = performance.now() - start;
      const held = await settled();
      const fitStart = performance.now();
      await (await control(opened.page, 'Fit')).select('1');
      await opened.page.waitForFunction(() => !document.getElementById('download-lcd').disabled);
      const fitIn = performance.now() - fitStart;
      const after = await settled();
      console.log(`  ${label}: opened in ${ms(openedIn)}, Fit changed for all of them in ${ms(fitIn)}; ` +
        `the tab's own memory ${mb(held.own)} holding them, ${mb(after.own)} after the change, ` +
        `${mb(after.highest)} at its highest (resident), ${mb(rest.own)} at rest (aim: under 250 MB)`);
    } finally {
      await alone.close();
    }
  }
} finally {
  if (browser.connected) await browser.close();
}
