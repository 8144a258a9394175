// Content for the browser tests, made from the built-in content (`screens content`).
import { screens } from './harness.js';

function builtInContent() {
  const run = screens(['content']);
  if (run.status !== 0) throw new Error(`screens content failed: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

/// The built-in content with the two single-instance loaders kept across screens
/// (dontDestroy) and labels in several scripts, a long one among them.
export function keptContent() {
  const content = builtInContent();
  const object = (screen, name) => content.screens[screen].find((o) => o.name === name);
  object('love', 'love_nato').components[0].dontDestroy = true;
  object('ltr_00', 'ltr_02').components[0].dontDestroy = true;
  object('main_menu', 'lts').label = 'Leçons — Уроки';
  object('main_menu', 'info').label = 'معلومات';
  object('main_menu', 'credits').label =
    'Credits 🎬 — everyone who made this, in a label long enough to wrap on a phone';
  return `${JSON.stringify(content, null, 1)}\n`;
}

/// The built-in content where a tap on developer's devfb calls its link 300 times.
export function repeatedLinkContent() {
  const content = builtInContent();
  const object = (name) => content.screens.developer.find((o) => o.name === name);
  const devfb = object('devfb');
  devfb.activate = Array(300).fill(devfb.activate[0]);
  return `${JSON.stringify(content, null, 1)}\n`;
}

/// A control kept across screens (dontDestroy) whose hold opens ltr_02 and whose tap opens info.
export function holdAndTapContent() {
  return `${JSON.stringify({
    start: 'ltr_00',
    screens: {
      ltr_00: [{
        name: 'both', label: 'Hold or tap',
        components: [{ class: 'Loader_ltr_02', dontDestroy: true, onLongClick: ['Loader_ltr_02.Load_ltr_02'] },
          { class: 'Loader_info' }],
        activate: ['Loader_info.Load_info'],
      }],
      ltr_02: [{ name: 'back', components: [{ class: 'Back_to_ltr_00' }] }],
      info: [{ name: 'back', components: [{ class: 'Back_to_ltr_00' }] }],
    },
  }, null, 1)}\n`;
}

/// A screen whose paragraphs fill several phone screens, with the example's pictures at the
/// top and far below it; the pictures are named from the content's folder (the site's root),
/// in `pictures` below it.
export function longScreenContent(pictures = 'examples/welcome/pictures') {
  const paragraphs = Array.from({ length: 30 }, (_, i) => ({ name: `p${i}`, text: `Paragraph ${i + 1} of a long screen.` }));
  return `${JSON.stringify({
    start: 'main_menu',
    screens: {
      main_menu: {
        title: 'A long screen',
        objects: [
          { name: 'exit', components: [{ class: 'Exit' }] },
          { name: 'top', picture: `${pictures}/welcome.png`, alt: 'At the top' },
          ...paragraphs,
          { name: 'bottom', picture: `${pictures}/lessons.jpg`, alt: 'Far below' },
        ],
      },
    },
  }, null, 1)}\n`;
}

/// A content file of 16 MB whose every object is wrong: 1.6 million objects with an unknown
/// key and no name, two errors each.
export function errorsContent(objects = 1_600_000) {
  return `{"screens":{"main_menu":[${Array(objects).fill('{"nam":1}').join(',')}]}}`;
}
