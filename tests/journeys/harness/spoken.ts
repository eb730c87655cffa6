import { join } from 'node:path';
import type { Desktop } from './desktop';
import { Keldora } from './keldora';
import { until } from './process';

/** A control as a screen reader is told of it over the accessibility bus. */
export interface Control {
  role: string;
  name: string;
  /** What is said after the name, such as what a press does. */
  description: string;
  placeholder: string;
  /** What a field holds: its text, its number or its chosen entry; empty for other controls. */
  value: string;
  focused: boolean;
}

const reader = join(import.meta.dirname, '..', 'accessible_names.py');

/** Starts the desktop's accessibility bus, and Keldora with the bridge to it that journeys otherwise leave out. */
export async function startReadable(desktop: Desktop, args = ['--demo']): Promise<Keldora> {
  desktop.spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately']);
  await desktop.run('gdbus', 'wait', '--session', 'org.a11y.Bus');
  return Keldora.start(desktop, args, { NO_AT_BRIDGE: undefined });
}

/** Waits until the page's controls have reached the accessibility bus. */
export async function readable(desktop: Desktop): Promise<void> {
  await until('the page over the accessibility bus', async () =>
    (await controls(desktop)).some(({ role }) => role !== 'document web'),
  );
}

/** Every control that takes the focus and is showing. */
export async function controls(desktop: Desktop): Promise<Control[]> {
  return JSON.parse(await desktop.run(reader, 'app.keldora'));
}

/** The control that has the keyboard's focus: the document itself when the focus is nowhere in it. */
export async function focusedControl(desktop: Desktop): Promise<Control | null> {
  return JSON.parse(await desktop.run(reader, 'app.keldora', '--focused'));
}

/** Presses keys in the main window, as a person at the keyboard does. */
export async function press(desktop: Desktop, ...keys: string[]): Promise<void> {
  await desktop.run('xdotool', 'windowactivate', '--sync', await desktop.window('Keldora'), 'key', ...keys);
}
