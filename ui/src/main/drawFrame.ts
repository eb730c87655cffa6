/**
 * Draws the main window's first view without a page, for a start whose kept frame doesn't show its state: the
 * program runs this script, built for a server, beside the first state while the webview starts, and hands what it
 * gives to the page as if the view had been kept. The views then take its place as they do a kept frame's.
 */
import './drawingWindow';
import { render } from 'svelte/server';
import { frameOf, keyOf } from './keptFrame';
import Main from './Main.svelte';

/**
 * The frame of the first state, as the page keeps one. None where the kept frame, of key `kept`, shows the state
 * already, and for the welcome, whose views come later.
 */
export function draw(kept?: string): string | null {
  const first = window.__KELDORA_FIRST__;
  if (!first?.settings.onboarded || keyOf(first) === kept) return null;
  return frameOf(first, render(Main).body);
}
