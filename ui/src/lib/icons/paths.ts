/** The icons, as strokes on a grid of 20 by 20. */

type Animation =
  | 'draw'
  | 'spin'
  | 'sweep'
  | 'ring'
  | 'nudge'
  | 'left'
  | 'right'
  | 'up'
  | 'drop'
  | 'lift'
  | 'slide'
  | 'pop'
  | 'tilt'
  | 'twinkle';

export interface Stroke {
  /** The path. */
  p: string;
  /** What it does when the pointer comes. */
  a?: Animation;
  /** The point that it turns and grows around, when that is not the centre. */
  o?: string;
  delay?: number;
  fill?: true;
}

const circle = (x: number, y: number, r: number) =>
  `M${+(x - r).toFixed(2)} ${y}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;

const box = (x: number, y: number, width: number, height: number, r: number) =>
  `M${x + r} ${y}h${width - 2 * r}a${r} ${r} 0 0 1 ${r} ${r}v${height - 2 * r}a${r} ${r} 0 0 1 ${-r} ${r}` +
  `h${2 * r - width}a${r} ${r} 0 0 1 ${-r} ${-r}v${2 * r - height}a${r} ${r} 0 0 1 ${r} ${-r}z`;

export const icons = {
  timeline: [
    { p: 'M3 5h7', a: 'slide' },
    { p: 'M7 10h8', a: 'slide', delay: 60 },
    { p: 'M11 15h6', a: 'slide', delay: 120 },
  ],
  list: [
    { p: 'M7.5 5H17', a: 'draw' },
    { p: 'M7.5 10H17', a: 'draw', delay: 60 },
    { p: 'M7.5 15H17', a: 'draw', delay: 120 },
    { p: 'M3.5 5h.01M3.5 10h.01M3.5 15h.01' },
  ],
  settings: [
    { p: 'M3 6.5h6.2M13.8 6.5H17' },
    { p: 'M3 13.5h3.2M10.8 13.5H17' },
    { p: circle(11.5, 6.5, 2.2), a: 'left' },
    { p: circle(8.5, 13.5, 2.2), a: 'right' },
  ],
  add: [{ p: 'M10 4v12M4 10h12', a: 'spin' }],
  search: [{ p: `${circle(9, 9, 5.25)}M13 13l3.8 3.8`, a: 'tilt', o: '9px 9px' }],
  'chevron-left': [{ p: 'M12.5 5l-5 5 5 5', a: 'left' }],
  'chevron-right': [{ p: 'M7.5 5l5 5-5 5', a: 'right' }],
  close: [
    { p: 'M5 5l10 10', a: 'draw' },
    { p: 'M15 5L5 15', a: 'draw', delay: 80 },
  ],
  mail: [{ p: box(2.5, 4.5, 15, 11, 2) }, { p: 'M3.5 6.5L10 11l6.5-4.5', a: 'draw' }],
  calendar: [
    { p: box(3, 4.5, 14, 12.5, 2) },
    { p: 'M3 8.5h14' },
    { p: 'M7 2.8v3M13 2.8v3', a: 'drop' },
    { p: 'M12.8 12.5h.01', a: 'pop', o: '12.8px 12.5px' },
  ],
  clock: [{ p: circle(10, 10, 7) }, { p: 'M10 10V6', a: 'sweep' }, { p: 'M10 10l2.8 1.8', a: 'tilt' }],
  feedback: [
    { p: 'M5 3.5h10a2 2 0 0 1 2 2V12a2 2 0 0 1-2 2H9.5L6 17v-3H5a2 2 0 0 1-2-2V5.5a2 2 0 0 1 2-2z' },
    { p: 'M10 6.2v2.6', a: 'up' },
    { p: 'M10 11.4h.01', a: 'pop', o: '10px 11.4px' },
  ],
  bell: [
    { p: 'M14.5 7.5a4.5 4.5 0 0 0-9 0v3.7L4 14h12l-1.5-2.8z', a: 'ring', o: '10px 3px' },
    { p: 'M8.3 17.2h3.4', a: 'ring', o: '10px 3px' },
  ],
  'bell-off': [
    { p: 'M7.8 3.6a4.5 4.5 0 0 1 6.7 3.9V10M13.5 14H4l1.5-2.8V7.5', a: 'ring', o: '10px 3px' },
    { p: 'M8.3 17.2h3.4' },
    { p: 'M3 3.5l14 14', a: 'draw' },
  ],
  check: [{ p: 'M4 10.5l4 4 8-9', a: 'draw' }],
  'external-link': [
    { p: 'M8.5 4.5h-3a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2v-3' },
    { p: 'M12 3.5h4.5V8M16.5 3.5l-7 7', a: 'nudge' },
  ],
  lock: [{ p: 'M6.8 8.5V6.2a3.2 3.2 0 0 1 6.4 0v2.3', a: 'drop' }, { p: box(4, 8.5, 12, 8.5, 2) }],
  inbox: [
    {
      p: 'M3 11l2.1-6a1.5 1.5 0 0 1 1.4-1h7a1.5 1.5 0 0 1 1.4 1l2.1 6v3.5a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 3 14.5z',
    },
    { p: 'M3 11h4l1 2h4l1-2h4', a: 'drop' },
  ],
  refresh: [
    {
      p: 'M3.7 8.5A6.5 6.5 0 0 1 15.8 7M16.3 3.5v3.8h-3.8M16.3 11.5A6.5 6.5 0 0 1 4.2 13M3.7 16.5v-3.8h3.8',
      a: 'spin',
    },
  ],
  filter: [
    { p: 'M3 5.5h14', a: 'draw' },
    { p: 'M5.5 10h9', a: 'draw', delay: 70 },
    { p: 'M8 14.5h4', a: 'draw', delay: 140 },
  ],
  sort: [
    { p: 'M7 15.5V4.5M4 7.5l3-3 3 3', a: 'up' },
    { p: 'M13 4.5v11M10 12.5l3 3 3-3', a: 'drop' },
  ],
  trash: [
    { p: 'M5.3 6.5l.6 9a1.6 1.6 0 0 0 1.6 1.5h5a1.6 1.6 0 0 0 1.6-1.5l.6-9M8.5 10v3.5M11.5 10v3.5' },
    { p: 'M4 6.5h12M7.8 6.5v-2a1 1 0 0 1 1-1h2.4a1 1 0 0 1 1 1v2', a: 'lift', o: '16px 6.5px' },
  ],
  more: [
    { p: circle(4.5, 10, 0.6), a: 'up', fill: true },
    { p: circle(10, 10, 0.6), a: 'up', delay: 60, fill: true },
    { p: circle(15.5, 10, 0.6), a: 'up', delay: 120, fill: true },
  ],
  keep: [{ p: 'M5 4.5A1.5 1.5 0 0 1 6.5 3h7A1.5 1.5 0 0 1 15 4.5V17l-5-3.5L5 17z', a: 'drop' }],
  euro: [{ p: circle(10, 10, 7), a: 'draw' }, { p: 'M12.7 7.4a3.1 3.3 0 1 0 0 5.2M6.3 10h4' }],
  sparkle: [
    { p: 'M8.5 3.5l1.6 4.4 4.4 1.6-4.4 1.6-1.6 4.4-1.6-4.4-4.4-1.6 4.4-1.6z', a: 'twinkle', o: '8.5px 9.5px' },
    { p: 'M15.5 2.8v3M14 4.3h3M15.5 14.2v3M14 15.7h3', a: 'twinkle', o: '15px 10px', delay: 90 },
  ],
  warning: [
    { p: 'M8.7 3.9a1.5 1.5 0 0 1 2.6 0l6 10.4a1.5 1.5 0 0 1-1.3 2.2H4a1.5 1.5 0 0 1-1.3-2.2z' },
    { p: 'M10 7.8v3M10 13.6h.01', a: 'up' },
  ],
  menubar: [
    { p: 'M7 4H5.5A2.5 2.5 0 0 0 3 6.5v7A2.5 2.5 0 0 0 5.5 16H7' },
    { p: 'M10 4h.01M10 8h.01M10 12h.01M10 16h.01' },
    { p: 'M13.5 4.6l2-.4A1.5 1.5 0 0 1 17.2 6L14 15.5', a: 'tilt', o: '14px 15px' },
  ],
  widget: [
    { p: box(3, 3, 6, 6, 1.5), a: 'pop', o: '6px 6px' },
    { p: box(11, 3, 6, 6, 1.5), a: 'pop', o: '14px 6px', delay: 60 },
    { p: box(3, 11.5, 14, 5, 1.5), a: 'pop', o: '10px 14px', delay: 120 },
  ],
  edit: [
    { p: 'M3.5 16.5l.8-3.6 9-9a2 2 0 0 1 2.8 2.8l-9 9z', a: 'tilt', o: '4px 16px' },
    { p: 'M11.5 16.5h5', a: 'draw' },
  ],
  undo: [{ p: 'M7 4L3.5 7.5 7 11', a: 'left' }, { p: 'M4 7.5h8.3a4.25 4.25 0 0 1 0 8.5H9' }],
} satisfies Record<string, Stroke[]>;

export type IconName = keyof typeof icons;
