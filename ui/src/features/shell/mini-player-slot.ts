// The place at the bottom of the signed-in layout where the audiobook mini player floats. The
// player registers its view here; the layout reserves space below the screen while it shows.

import { type ComponentType, useSyncExternalStore } from "react";

export interface MiniPlayerRegistration {
  /** The floating player. */
  View: ComponentType;
  /** Whether it is showing now; `subscribe` tells when that changes. */
  isVisible(): boolean;
  subscribe(onChange: () => void): () => void;
}

/** Space kept free below the screen while the mini player shows. */
export const MINI_PLAYER_RESERVE_PX = 88;

let registered: MiniPlayerRegistration | null = null;
const listeners = new Set<() => void>();

function notify() {
  for (const listener of Array.from(listeners)) listener();
}

/** Registers the mini player; returns the unregistration. */
export function registerMiniPlayer(player: MiniPlayerRegistration): () => void {
  registered = player;
  notify();
  return () => {
    if (registered !== player) return;
    registered = null;
    notify();
  };
}

const noSubscription = () => () => {};
const hidden = () => false;

/** The registered mini player and whether it shows. */
export function useMiniPlayer(): { View: ComponentType | null; visible: boolean } {
  const player = useSyncExternalStore(
    (onChange) => {
      listeners.add(onChange);
      return () => listeners.delete(onChange);
    },
    () => registered,
    () => registered,
  );
  const visible = useSyncExternalStore(
    player ? player.subscribe : noSubscription,
    player ? player.isVisible : hidden,
    player ? player.isVisible : hidden,
  );
  return { View: player?.View ?? null, visible };
}
