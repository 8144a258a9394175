// The core in the browser is the native core: the same input at the same frame times, driven
// through the bridge in the page and through `screens play`, gives the same trace line for line.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { Site, launch, openApp, screens, phone } from './harness.js';
import { keptContent } from './fixtures.js';

/// Runs in the page: a fresh module and bridge of its own, driven by script commands (the
/// subset of `screens play` that names controls and frames explicitly). With `walk`, it also
/// makes the commands up as it goes, from a seeded generator and what the bridge shows, so
/// that each step acts on the screen that is really open.
async function drive({ contentText, start, commands, walk }) {
  const { default: create } = await import(new URL('screens.js', location.href));
  const module = await create();
  const app = new module.App();
  if (contentText !== null) {
    const errors = app.load(new TextEncoder().encode(contentText), 'content.json');
    if (errors.length > 0) throw new Error(errors.join('\n'));
  }
  if (!app.start(start)) throw new Error(`no screen ${start}`);
  const trace = [];
  const take = () => {
    for (const event of app.takeEvents()) trace.push(event.line);
  };
  take();
  let dt = Math.fround(1 / 60);
  const script = [];
  const run = (command) => {
    if (app.quit()) return;
    script.push(command);
    const [op, name] = command.split(' ');
    const id = name === undefined ? 0 : app.find(name);
    switch (op) {
      case 'dt': dt = Math.fround(Number(name)); break;
      case 'frames':
        for (let i = 0; i < Number(name) && !app.quit(); i++) {
          app.frame(dt);
          take();
        }
        break;
      case 'press': if (!app.press(id)) throw new Error(`${command}: no control`); break;
      case 'release': if (id !== 0) app.release(id); break;
      case 'reset': if (!app.reset(id)) throw new Error(`${command}: no control`); break;
      case 'tap': if (!app.tap(id)) throw new Error(`${command}: no control`); break;
      case 'back': app.back(); break;
      default: throw new Error(`unknown command ${command}`);
    }
  };
  for (const command of commands) run(command);
  if (walk) {
    let seed = walk.seed >>> 0;
    const random = () => {
      // mulberry32
      seed = (seed + 0x6d2b79f5) >>> 0;
      let t = seed;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const pick = (list) => list[Math.floor(random() * list.length)];
    const times = [1 / 60, 1 / 120, 0.125, 1 / 30, 0.05, 0.3, 0.0123, 0];
    const covering = () => {
      let sum = 0;
      for (let n = 1; n < 10000; n++) {
        sum = Math.fround(sum + dt);
        if (sum >= 0.5) return n;
      }
      return 10;
    };
    for (let step = 0; step < walk.steps && !app.quit(); step++) {
      const view = app.view();
      const usable = view.controls;
      const holds = usable.filter((c) => c.kind === 'hold');
      const quits = view.back.does === 'quits';
      const r = random();
      if (r < 0.25 && usable.length > 0) {
        run(`tap ${pick(usable).name}`);
        run('frames 1');
      } else if (r < 0.55 && holds.length > 0) {
        const name = pick(holds).name;
        const n = Math.max(0, covering() + pick([-1, 0, 1, Math.floor(random() * 40) - 20]));
        run(`press ${name}`);
        run(`frames ${n}`);
        run(`release ${name}`);
        run(`frames ${pick([0, 1, 2])}`);
      } else if (r < 0.7 && !quits) {
        run('back');
        run(`frames ${pick([1, 1, 2, 3])}`);
      } else if (r < 0.8) {
        run(`dt ${Math.fround(pick(times)).toPrecision(9)}`);
      } else if (r < 0.9) {
        run(`frames ${Math.floor(random() * 20)}`);
      } else if (r < 0.95 && holds.length > 0 && !quits) {
        // Back while a hold is under way, then the finger comes up on whatever is open.
        const name = pick(holds).name;
        run(`press ${name}`);
        run(`frames ${Math.floor(random() * covering())}`);
        run('back');
        run('frames 1');
        run(`release ${name}`);
        run('frames 1');
      } else if (usable.length > 0) {
        const name = pick(usable).name;
        run(`press ${name}`);
        run(`reset ${name}`);
        run(`frames ${Math.floor(random() * 3)}`);
        run(`release ${name}`);
      }
    }
    if (walk.quit) {
      // Back until the app quits: every screen of the walk's content leads back to one that does.
      for (let i = 0; i < 50 && !app.quit(); i++) {
        run('back');
        run('frames 1');
      }
    }
  }
  run('frames 1');
  return { trace, script, quit: app.quit() };
}

/// The float32 sum of frame times, frame by frame, as the hold loader keeps it.
function coveringFrames(seconds, dt) {
  let sum = 0;
  for (let n = 1; ; n++) {
    sum = Math.fround(sum + Math.fround(dt));
    if (sum >= seconds) return n;
  }
}

describe('the core in the browser gives the trace of screens play', () => {
  let site;
  let browser;
  let page;
  let contentFile;
  let contentText;

  before(async () => {
    contentText = keptContent();
    site = await new Site({ 'kept.json': contentText }).start();
    contentFile = path.join(site.dir, 'kept.json');
    browser = await launch();
    const context = await browser.newContext(phone);
    page = await openApp(context, site.url);
  });

  after(async () => {
    await browser?.close();
    await site?.close();
  });

  async function compare(name, { content = null, file = contentFile, start = 'main_menu', commands = [], walk = null }) {
    const result = await page.evaluate(drive, { contentText: content, start, commands, walk });
    const args = ['play', '--start', start];
    if (content !== null) args.push('--content', file);
    const script = `${result.script.join('\n')}\n`;
    const native = screens([...args, '-'], script);
    assert.equal(native.status, 0, `${name}: screens play failed: ${native.stderr}`);
    const lines = native.stdout.split('\n').filter((line) => line !== '');
    if (lines.join('\n') !== result.trace.join('\n')) {
      const file = path.join(site.dir, `${name}.play`);
      writeFileSync(file, script);
      const at = lines.findIndex((line, i) => line !== result.trace[i]);
      assert.fail(`${name}: the traces part at line ${at + 1}: native '${lines[at]}', browser ` +
        `'${result.trace[at]}' (script kept in ${file})`);
    }
    return result;
  }

  for (const [label, dt] of [['1/60', 1 / 60], ['1/120', 1 / 120], ['0.125', 0.125]]) {
    test(`a hold at ${label} s fires in the frame whose float32 sum reaches 0.5 s, and no earlier`, async () => {
      const needed = coveringFrames(0.5, dt);
      for (const frames of [needed - 1, needed, needed + 1]) {
        const commands = [`dt ${Math.fround(dt).toPrecision(9)}`, 'press ltr_01', `frames ${frames}`, 'release ltr_01'];
        const { trace } = await compare(`hold-${label.replace('/', '_')}-${frames}`, { start: 'ltr_00', commands });
        const opened = trace.includes(`${needed} open ltr_01`) && trace.includes(`${needed} screen ltr_01`);
        assert.equal(opened, frames >= needed, `held for ${frames} frames at ${label} s: ${trace.join(' | ')}`);
      }
    });
  }

  test('taps, back keys, links and the quit on the built-in content', async () => {
    const commands = ['tap developer', 'frames 1', 'tap devemail', 'tap devfb', 'frames 1', 'back', 'frames 1',
      'tap credits', 'frames 1', 'tap pellorin', 'frames 1', 'tap tavik', 'tap tavik', 'frames 2', 'back',
      'back', 'frames 1', 'tap lts', 'frames 1', 'back', 'frames 1', 'back', 'frames 1'];
    const { trace, quit } = await compare('taps', { commands });
    assert.ok(quit, trace.join(' | '));
    assert.ok(trace.some((line) => / link mailto:/.test(line)));
    assert.ok(trace.some((line) => / log info Quit$/.test(line)));
  });

  /// A walk that stays on a few screens proves little: it must get around and hold.
  function wentAround({ trace }) {
    const screensSeen = new Set(trace.filter((line) => / screen /.test(line)).map((line) => line.split(' ')[2]));
    assert.ok(screensSeen.size >= 15, `only ${screensSeen.size} screens`);
    assert.ok(trace.filter((line) => / open ltr_/.test(line)).length >= 15, 'too few holds fired');
  }

  for (const seed of [1, 2, 3]) {
    test(`a random walk of 600 steps on the built-in content (seed ${seed})`, async () => {
      const result = await compare(`walk-${seed}`, { walk: { seed, steps: 600, quit: seed === 3 } });
      wentAround(result);
      assert.equal(result.quit, seed === 3);
    });
  }

  test('random walks on content whose kept objects, single-instance loaders and nested controls the host must get right', async () => {
    const fixtures = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../content/fixtures/kept');
    const files = readdirSync(fixtures).filter((file) => file.endsWith('.json'));
    assert.ok(files.length >= 3);
    for (const [i, file] of files.entries()) {
      const text = readFileSync(path.join(fixtures, file), 'utf8');
      for (const seed of [11 + i, 31 + i]) {
        const { trace } = await compare(`walk-${file}-${seed}`, { content: text, file: path.join(fixtures, file),
          walk: { seed, steps: 300, quit: true } });
        assert.ok(trace.length > 3, `${file}: ${trace.join(' | ')}`);
      }
    }
  });

  test('a random walk on content with kept controls and labels in several scripts', async () => {
    wentAround(await compare('walk-kept', { content: contentText, start: 'love', walk: { seed: 7, steps: 600 } }));
  });

  test('the bridge takes content as bytes and a control as its id, and throws a TypeError for anything else', async () => {
    const outcome = await page.evaluate(async () => {
      const { default: create } = await import(new URL('screens.js', location.href));
      const module = await create();
      const app = new module.App();
      const thrown = (call) => {
        try {
          call();
          return 'nothing';
        } catch (error) {
          return `${error.constructor.name}: ${error.message}`;
        }
      };
      const document = '{"screens": {"main_menu": [{"name": "x", "label": "\uD800y", "components": [{"class": "Loader_info"}], ' +
        '"activate": ["Loader_info.Load_info"]}], "info": []}}';
      const out = {
        // A string is no bytes: a lone surrogate in it would swallow the character after it.
        loadString: thrown(() => app.load(document, 'c.json')),
        loadArray: thrown(() => app.load([123, 125], 'c.json')),
        loadName: thrown(() => app.load(new TextEncoder().encode('{}'), 7)),
        pathsString: thrown(() => module.App.picturePaths(document)),
        givePictureString: thrown(() => app.givePicture('a.png', 'bytes', 1, 1)),
        givePictureWidth: thrown(() => app.givePicture('a.png', new Uint8Array(4), '1', 1)),
        pictureMissingPath: thrown(() => app.pictureMissing(1, 'cannot be read')),
        loadBytes: app.load(new TextEncoder().encode(document), 'c.json'),
      };
      out.label = app.start('') ? app.view().controls[0]?.label : null;
      app.loadBuiltIn();
      out.startNumber = thrown(() => app.start(1));
      out.started = app.start('ltr_00');
      const id = app.find('ltr_01');
      for (const call of ['press', 'letGo', 'release', 'activate', 'reset', 'tap']) {
        const more = call === 'letGo' ? [true] : [];
        out[`${call}String`] = thrown(() => app[call](String(id), ...more));
        out[`${call}Boolean`] = thrown(() => app[call](true, ...more));
      }
      out.letGoOver = thrown(() => app.letGo(id, 1));
      out.findNumber = thrown(() => app.find(5));
      out.frameString = thrown(() => app.frame('0.5'));
      out.mayPressString = thrown(() => app.mayPress('0'));
      out.pressId = app.press(id);
      return out;
    });
    assert.match(outcome.loadString, /^TypeError: App\.load: the content is the file's bytes, a Uint8Array/);
    assert.match(outcome.loadArray, /^TypeError: App\.load: the content is the file's bytes/);
    assert.equal(outcome.loadName, 'TypeError: App.load: the file name is a string');
    assert.match(outcome.pathsString, /^TypeError: App\.picturePaths: the content is the file's bytes, a Uint8Array/);
    assert.match(outcome.givePictureString, /^TypeError: App\.givePicture: the picture is the file's bytes, a Uint8Array/);
    assert.equal(outcome.givePictureWidth, 'TypeError: App.givePicture: the width is a number');
    assert.equal(outcome.pictureMissingPath, 'TypeError: App.pictureMissing: the path is a string');
    // As bytes, TextEncoder's replacement character stands where the lone surrogate was, and
    // the character after it is still there.
    assert.deepEqual(outcome.loadBytes, []);
    assert.equal(outcome.label, '\uFFFDy');
    assert.equal(outcome.startNumber, 'TypeError: App.start: the screen is a string');
    assert.equal(outcome.started, true);
    for (const call of ['press', 'letGo', 'release', 'activate', 'reset', 'tap']) {
      assert.equal(outcome[`${call}String`], `TypeError: App.${call}: the control, its id, is a number`);
      assert.equal(outcome[`${call}Boolean`], `TypeError: App.${call}: the control, its id, is a number`);
    }
    assert.equal(outcome.letGoOver, 'TypeError: App.letGo: whether it came up over the control is true or false');
    assert.equal(outcome.findNumber, 'TypeError: App.find: the name is a string');
    assert.equal(outcome.frameString, 'TypeError: App.frame: the frame time, in seconds, is a number');
    assert.equal(outcome.mayPressString, 'TypeError: App.mayPress: the time is a number');
    assert.equal(outcome.pressId, true);
  });
});
