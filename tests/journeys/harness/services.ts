// The real notification server and the real panel, for a journey to put on its desktop.

import type { Desktop } from './desktop';
import { until, type Process } from './process';

export class Dunst {
  private constructor(
    private readonly desktop: Desktop,
    private readonly process: Process,
  ) {}

  static async start(desktop: Desktop): Promise<Dunst> {
    // Its menu of buttons goes to a script that picks the one that the journey has named.
    const picker = desktop.write('pick', '#!/bin/sh\ngrep -F -f "$HOME/button"\n', 0o700);
    const settings = desktop.write('dunstrc', `[global]\ndmenu = ${picker}\nmarkup = full\n`);
    const process = desktop.spawn('stdbuf', ['-oL', 'dunst', '-print', '-config', settings]);
    await desktop.run('gdbus', 'wait', '--session', 'org.freedesktop.Notifications');
    return new Dunst(desktop, process);
  }

  /** One field of every notification that it has been given. */
  received(field: 'summary' | 'body'): string[] {
    return [...this.process.stdout.matchAll(new RegExp(`^\\s*${field}: '(.*)'$`, 'gm'))].map((match) => match[1]);
  }

  async showing(): Promise<number> {
    return Number(await this.desktop.run('dunstctl', 'count', 'displayed'));
  }

  /** Presses a button of the notification whose title begins like this. */
  async press(button: string, title: string): Promise<void> {
    this.desktop.write('button', `#${button} (${title}`);
    await this.desktop.run('dunstctl', 'context');
  }
}

const panelSettings = (position: string) => `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="${position}"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="${Panel.height - 1}"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
      <property name="icon-size" type="int" value="24"/>
    </property>
  </property>
</channel>`;

/** A panel that holds nothing but the tray, at its left end. */
export class Panel {
  static readonly height = 32;

  private constructor(
    private readonly desktop: Desktop,
    private readonly middle: number,
  ) {}

  static async start(desktop: Desktop, edge: 'top' | 'bottom', env: NodeJS.ProcessEnv = {}): Promise<Panel> {
    const settings = panelSettings(`p=${edge === 'top' ? 6 : 8};x=0;y=0`);
    desktop.write('.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml', settings);
    desktop.spawn('sh', ['-c', 'exec /usr/lib/*/xfce4/xfconf/xfconfd']);
    await desktop.run('gdbus', 'wait', '--session', 'org.xfce.Xfconf');
    desktop.spawn('xfce4-panel', ['--disable-wm-check', '--sm-client-disable'], env);

    const [, screenHeight] = (await desktop.run('xdotool', 'getdisplaygeometry')).split(' ').map(Number);
    return new Panel(desktop, edge === 'top' ? Panel.height / 2 : screenHeight - Panel.height / 2);
  }

  /** Waits until something has been drawn where the icon goes. */
  async awaitIcon(): Promise<void> {
    const place = `24x24+4+${this.middle - 12}`;
    await until('the tray icon', async () => {
      const colours = await this.desktop.run('import', '-window', 'root', '-crop', place, '-format', '%k', 'info:');
      return Number(colours) > 20;
    });
  }

  async click(button: 'left' | 'right'): Promise<void> {
    await this.desktop.run('xdotool', 'mousemove', '16', `${this.middle}`, 'click', button === 'left' ? '1' : '3');
  }
}
