import { launch, openPage, chooseFiles, download, scratchFolder, REPOSITORY, run } from './lib.mjs';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
for (const engine of process.argv.slice(2)) {
  const dl = scratchFolder();
  const t0 = Date.now();
  const browser = await launch(engine, dl);
  try {
    const { page, seen } = await openPage(browser);
    console.log(engine, 'open', Date.now() - t0);
    await chooseFiles(page, [join(REPOSITORY, 'examples/pixfold.bmp')]);
    console.log(await page.$eval('#preview-caption', (e) => e.textContent));
    const lcd = await download(page, dl, 'Download .lcd', 'pixfold.lcd');
    const want = run('pixfold', [join(REPOSITORY, 'examples/pixfold.bmp'), join(dl, 'want.lcd')]) && readFileSync(join(dl, 'want.lcd'));
    console.log('lcd equal', Buffer.compare(lcd, want) === 0, lcd.length);
    const bmp = await download(page, dl, 'Download .bmp', 'pixfold.bmp');
    console.log('bmp equal', Buffer.compare(bmp, readFileSync(join(REPOSITORY, 'examples/pixfold.bmp'))) === 0);
    await chooseFiles(page, ['/tmp/b-pics/drawing.png', '/tmp/b-pics/blank.png']);
    console.log(await page.$eval('#preview-caption', (e) => e.textContent));
    await page.screenshot({ path: `/tmp/b-wasm/shot-${engine}.png` });
    console.log(seen);
  } finally { await browser.close(); }
}
