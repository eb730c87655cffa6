import { invoke } from './channel';
import type {
  Answer,
  AssistantSetup,
  Draft,
  Email,
  Feedback,
  ImapLogin,
  IslandPayload,
  QuickGuess,
  Settings,
  SourceKind,
  Status,
  SnapshotAnswer,
} from './types';

/** One function for each of the program's commands, so that no view spells a command's name. */
export const api = {
  /** With the version that the page has, the state comes only when that is not the last. */
  snapshot: (since: number | null = null) => invoke<SnapshotAnswer>('snapshot', since === null ? {} : { since }),
  ready: (painted: boolean) => invoke('ready', { painted }),
  keepPicture: () => invoke('keep_picture'),
  /** The first view's text as it stands at rest, for the next start. */
  keepFrame: (frame: string) => invoke('keep_frame', { frame }),
  openMain: (target: string) => invoke('open_main', { target }),
  /** The main window's open sheet and what is typed in it, for the next start; null for none. */
  keepSheet: (sheet: object | null) => invoke('keep_sheet', { sheet }),
  /** The sheet kept at the last quit, once. */
  takeSheet: () => invoke<unknown>('take_sheet'),
  saveSettings: (settings: Settings) => invoke('save_settings', { settings }),

  saveTrial: (draft: Draft) => invoke<number>('save_trial', { draft }),
  deleteTrial: (id: number) => invoke('delete_trial', { id }),
  setStatus: (id: number, status: Status) => invoke('set_status', { id, status }),
  /** The check sheet's answers, in one piece. Answers the number that takes them back. */
  settle: (answers: Answer[]) => invoke<number>('settle', { answers }),
  unsettle: (number: number) => invoke('unsettle', { number }),
  setCategory: (id: number, name: string | null) => invoke('set_category', { id, name }),
  renameCategory: (from: string, to: string | null) => invoke('rename_category', { from, to }),
  readEmail: (id: number) => invoke<Email | null>('read_email', { id }),
  /** Answers the local moment of the next reminder. */
  snooze: (id: number) => invoke<string>('snooze', { id }),
  openCancel: (id: number) => invoke('open_cancel', { id }),
  quickParse: (text: string) => invoke<QuickGuess>('quick_parse', { text }),
  suggest: (text: string) => invoke<string[]>('suggest', { text }),
  alertDone: (trial: number) => invoke('alert_done', { trial }),

  addSource: (kind: SourceKind, imap: ImapLogin | null = null) => invoke('add_source', { kind, imap }),
  removeSource: (id: number) => invoke('remove_source', { id }),
  scan: () => invoke('scan_now'),
  /** The user has seen what the inboxes' details tell, such as of mail passed over. */
  inboxNotesSeen: () => invoke('inbox_notes_seen'),
  openMailAccess: () => invoke('open_mail_access'),
  hasMailAccess: () => invoke<boolean>('has_mail_access'),
  mailApps: () => invoke<SourceKind[]>('mail_apps'),
  openSpark: () => invoke('open_spark'),
  sparkShared: () => invoke<number>('spark_shared'),

  askNotifications: () => invoke('ask_notifications'),
  openNotificationSettings: () => invoke('open_notification_settings'),
  islandTry: () => invoke('island_try'),
  islandAbout: () => invoke<IslandPayload>('island_about'),
  islandFit: (size: [width: number, height: number]) => invoke('island_fit', { size }),
  /** `done` names what has been dealt with, so that nothing queued meanwhile is closed unseen. */
  islandClose: (done: IslandPayload) => invoke('island_fit', { size: null, done }),

  offerOpen: (id: number) => invoke('offer_open', { id }),
  offerStarted: (id: number) => invoke<number>('offer_started', { id }),
  offerHide: (id: number) => invoke('offer_hide', { id }),

  /** The exports answer the file's path, or null when the user chose none. */
  exportData: () => invoke<string | null>('export_data'),
  exportSheet: () => invoke<string | null>('export_sheet'),
  /** Where the calendar file is, and whether the calendar app took it. */
  addToCalendar: (id: number | null) => invoke<{ opened: boolean; path: string }>('add_to_calendar', { id }),
  deleteAll: () => invoke('delete_all'),

  assistantSetup: () => invoke<AssistantSetup>('assistant_setup'),
  assistantConnect: (to: 'app' | 'code') => invoke('assistant_connect', { to }),

  feedbackAbout: () => invoke<string>('feedback_about'),
  /** False when the message went to the user's mail app instead. */
  feedback: (message: Feedback, about: string) => invoke<boolean>('feedback', { message, about }),
  version: () => invoke<string>('version'),
  updateLook: () => invoke<boolean>('update_look'),
  updateInstall: () => invoke('update_install'),
};
