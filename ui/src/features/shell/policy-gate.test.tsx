import { MutationObserver, onlineManager } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { actionOptions } from "@/lib/query/actions";
import { createQueryClient } from "@/lib/query/policy";
import type { RpcClient } from "@/lib/rpc";
import { fakeService, renderApp, ServiceFailure } from "../../../tests/app-harness";
import { acceptPoliciesAction } from "./policy-accept";
import { complianceStatusKey, readStatus } from "./policy-gate";

type Policy = { document: string; version: string | number };

const status = (outstanding: Policy[], blocking: boolean) => () => ({
  policies: { outstanding, blocking },
});

const twoPolicies: Policy[] = [
  { document: "privacy", version: 3 },
  { document: "terms", version: "2024-06" },
];

afterEach(() => {
  toast.dismiss();
  vi.restoreAllMocks();
});

describe("blocking policies", () => {
  it("a dialog that cannot be dismissed lists each document and opens it outside", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await renderApp({ service: { "compliance.status": status(twoPolicies, true) } });
    const dialog = await screen.findByRole("dialog", { name: "We've updated our policies" });
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Terms and Conditions" }));
    expect(open).toHaveBeenCalledWith(
      "http://127.0.0.1:18787/legal/terms",
      "_blank",
      "noopener,noreferrer",
    );
  });

  it("accepting sends one call per document, once however often it is pressed", async () => {
    let outstanding = twoPolicies;
    const pending: Array<() => void> = [];
    const { service } = await renderApp({
      service: {
        "compliance.status": () => ({ policies: { outstanding, blocking: true } }),
        "compliance.acceptPolicy": () =>
          new Promise<null>((resolve) => {
            pending.push(() => resolve(null));
          }),
      },
    });
    const accept = await screen.findByRole("button", { name: "I've read and accept these" });
    fireEvent.click(accept);
    fireEvent.click(accept);
    await waitFor(() => expect(accept).toHaveAttribute("aria-busy", "true"));
    // Both documents are sent at once, before either answer.
    await waitFor(() => expect(pending).toHaveLength(2));
    outstanding = [];
    act(() => {
      for (const release of pending) release();
    });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(service.callsOf("compliance.acceptPolicy")).toEqual([
      { document: "privacy", version: 3 },
      { document: "terms", version: "2024-06" },
    ]);
    // The status is asked again after the answer was saved.
    await waitFor(() => expect(service.callsOf("compliance.status")).toHaveLength(2));
  });

  it("a refused answer keeps the dialog and says why in the interface's words", async () => {
    const message = "Policy version is out of date";
    await renderApp({
      service: {
        "compliance.status": status(twoPolicies, true),
        "compliance.acceptPolicy": (input) => {
          if ((input as Policy).document === "terms")
            throw new ServiceFailure(409, message, "CONFLICT");
          return null;
        },
      },
    });
    fireEvent.click(await screen.findByRole("button", { name: "I've read and accept these" }));
    expect(await screen.findByText("Couldn't save your answer")).toBeInTheDocument();
    expect(
      screen.getByText("That changed in the meantime. Refresh and try again."),
    ).toBeInTheDocument();
    expect(screen.queryByText(message)).toBeNull();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});

describe("accepting without a network", () => {
  it("the answer waits while the platform reports no network and is sent once after", async () => {
    // The card is still up when the platform's flag drops (the gate has not heard yet).
    const { service } = await renderApp({
      service: {
        "compliance.status": status([{ document: "privacy", version: 4 }], false),
        "compliance.acceptPolicy": () => null,
      },
    });
    const card = await screen.findByRole("region", { name: "We've updated our policies" });
    onlineManager.setOnline(false);
    try {
      fireEvent.click(within(card).getByRole("button", { name: "Dismiss" }));
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      expect(service.callsOf("compliance.acceptPolicy")).toEqual([]);
    } finally {
      act(() => onlineManager.setOnline(true));
    }
    await waitFor(() =>
      expect(service.callsOf("compliance.acceptPolicy")).toEqual([
        { document: "privacy", version: 4 },
      ]),
    );
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(service.callsOf("compliance.acceptPolicy")).toHaveLength(1);
  });
});

describe("other outstanding policies", () => {
  it("a card links the first document; dismissing hides it at once even if accepting fails", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { service } = await renderApp({
      service: {
        "compliance.status": status([{ document: "terms", version: 1 }], false),
        "compliance.acceptPolicy": () => {
          throw new ServiceFailure(500, "down");
        },
      },
    });
    const card = await screen.findByRole("region", { name: "We've updated our policies" });
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByRole("link", { name: "Read what changed." }));
    expect(open.mock.calls[0]?.[0]).toBe("http://127.0.0.1:18787/legal/terms");

    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(card).not.toBeInTheDocument();
    expect(await screen.findByText("Couldn't save your answer")).toBeInTheDocument();
    expect(service.callsOf("compliance.acceptPolicy")).toEqual([{ document: "terms", version: 1 }]);
    expect(screen.queryByRole("region", { name: "We've updated our policies" })).toBeNull();
  });
});

describe("nothing to show", () => {
  it.each([
    { state: "nothing outstanding", handler: status([], true) },
    {
      state: "a failed status read",
      handler: () => {
        throw new ServiceFailure(500, "down");
      },
    },
  ])("$state: no dialog and no card, and no failure notice", async ({ handler }) => {
    const { service } = await renderApp({ service: { "compliance.status": handler } });
    await waitFor(() => expect(service.callsOf("compliance.status")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByRole("region", { name: "We've updated our policies" })).toBeNull();
    expect(screen.queryByText("Something didn't load")).toBeNull();
  });

  it("offline: nothing is shown", async () => {
    await renderApp({ service: { "compliance.status": status(twoPolicies, true) } });
    expect(await screen.findByRole("dialog")).toBeInTheDocument();
    Object.defineProperty(navigator, "onLine", { value: false, configurable: true });
    try {
      act(() => {
        window.dispatchEvent(new Event("offline"));
      });
      expect(await screen.findByText(/You're offline/)).toBeInTheDocument();
      expect(screen.queryByRole("dialog")).toBeNull();
    } finally {
      Reflect.deleteProperty(navigator, "onLine");
      act(() => {
        window.dispatchEvent(new Event("online"));
      });
    }
    await waitFor(() => expect(screen.queryByText(/You're offline/)).toBeNull());
  });
});

describe("accept action", () => {
  function accept(acceptPolicy: () => Promise<unknown>) {
    const queryClient = createQueryClient();
    queryClient.setQueryData(complianceStatusKey, {
      policies: { outstanding: twoPolicies, blocking: true },
    });
    const rpc = { compliance: { acceptPolicy: vi.fn(acceptPolicy) } } as unknown as RpcClient;
    const options = actionOptions(acceptPoliciesAction, { client: queryClient, rpc });
    const run = new MutationObserver(queryClient, options).mutate(twoPolicies);
    return { queryClient, run };
  }

  it("a failure without an answer shows the connection text and changes nothing", async () => {
    const notice = vi.spyOn(toast, "error");
    const { queryClient, run } = accept(async () => {
      throw new TypeError("Load failed");
    });
    await expect(run).rejects.toThrow();
    expect(notice).toHaveBeenCalledWith("Couldn't save your answer", {
      description: "Couldn't reach Vantoro. Check your connection and try again.",
    });
    expect(queryClient.getQueryData(complianceStatusKey)).toEqual({
      policies: { outstanding: twoPolicies, blocking: true },
    });
  });

  it("when all are accepted, the cached status has nothing outstanding and no block", async () => {
    const { queryClient, run } = accept(async () => null);
    await run;
    expect(queryClient.getQueryData(complianceStatusKey)).toEqual({
      policies: { outstanding: [], blocking: false },
    });
    expect(queryClient.getQueryState(complianceStatusKey)?.isInvalidated).toBe(true);
  });
});

describe("status read", () => {
  it.each([
    { answer: "a status", status: 200, outcome: "status" },
    { answer: "a service failure", status: 500, outcome: "none" },
    { answer: "a refused session", status: 401, outcome: "fails" },
  ])("$answer: $outcome", async ({ status, outcome }) => {
    const service = fakeService();
    service.handle("compliance.status", () => {
      if (status === 200) return { policies: { outstanding: [], blocking: false } };
      throw new ServiceFailure(
        status,
        "no",
        status === 401 ? "UNAUTHORIZED" : "INTERNAL_SERVER_ERROR",
      );
    });
    const read = readStatus(service.rpc);
    if (outcome === "fails") await expect(read).rejects.toMatchObject({ status: 401 });
    else if (outcome === "none") await expect(read).resolves.toBeNull();
    else await expect(read).resolves.toEqual({ policies: { outstanding: [], blocking: false } });
  });
});
