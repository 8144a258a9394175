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
