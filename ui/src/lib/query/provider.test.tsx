import { useQuery } from "@tanstack/react-query";
import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { PERSISTED_CACHE_KEY, type SnapshotStorage } from "./persister";
import { createQueryClient } from "./policy";
import { PersistedQueryProvider } from "./provider";

const key = [["library", "shelves"], { input: {}, type: "query" }];

function Shelves({ read }: { read: () => Promise<string[]> }) {
  const { data } = useQuery({ queryKey: key, queryFn: read });
  return <p>{data ? data.join(", ") : "nothing yet"}</p>;
}

describe("persisted query provider", () => {
  it("starts no fetch until the device copy is restored, then shows it and refreshes", async () => {
    let release: () => void = () => {};
    const stored = JSON.stringify({
      buster: "",
      timestamp: Date.now() - 60_000,
      clientState: {
        mutations: [],
        queries: [
          {
            queryKey: key,
            queryHash: JSON.stringify([["library", "shelves"], { input: {}, type: "query" }]),
            dehydratedAt: Date.now() - 60_000,
            state: { data: ["Favourites"], dataUpdatedAt: Date.now() - 60_000, status: "success" },
          },
        ],
      },
    });
    const storage: SnapshotStorage = {
      get: (k) =>
        new Promise((resolve) => {
          release = () => resolve(k === PERSISTED_CACHE_KEY ? stored : null);
        }),
      set: async () => {},
      delete: async () => {},
    };
    let answer: (value: string[]) => void = () => {};
    const read = vi.fn(() => new Promise<string[]>((resolve) => (answer = resolve)));

    render(
      <PersistedQueryProvider client={createQueryClient()} persistence={{ storage }}>
        <Shelves read={read} />
      </PersistedQueryProvider>,
    );
    await act(async () => {});
    expect(read).not.toHaveBeenCalled();

    await act(async () => release());
    expect(screen.getByText("Favourites")).toBeInTheDocument();
    expect(read).toHaveBeenCalledTimes(1);

    await act(async () => answer(["Favourites", "Summer"]));
    expect(await screen.findByText("Favourites, Summer")).toBeInTheDocument();
  });
});
