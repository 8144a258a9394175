// Content for the browser tests, made from the built-in content (`screens content`).
import { screens } from './harness.js';

/// The built-in content with the two single-instance loaders kept across screens
/// (dontDestroy) and labels in several scripts, a long one among them.
export function keptContent() {
  const run = screens(['content']);
  if (run.status !== 0) throw new Error(`screens content failed: ${run.stderr}`);
  const content = JSON.parse(run.stdout);
  const object = (screen, name) => content.screens[screen].find((o) => o.name === name);
  object('love', 'love_nato').components[0].dontDestroy = true;
  object('ltr_00', 'ltr_02').components[0].dontDestroy = true;
  object('main_menu', 'lts').label = 'Leçons — Уроки';
  object('main_menu', 'info').label = 'معلومات';
  object('main_menu', 'credits').label =
    'Credits 🎬 — everyone who made this, in a label long enough to wrap on a phone';
  return `${JSON.stringify(content, null, 1)}\n`;
}
