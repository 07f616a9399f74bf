// Accepting the outstanding policy documents: one `compliance.acceptPolicy` call per document,
// all at once. When all are accepted the cached status has nothing outstanding and is asked for
// again; when one is refused, a notice says so and the cache is left as it was.

import { defineAction } from "@/lib/query/actions";
import { type ComplianceStatus, queryKey, selectorKey } from "@/lib/rpc";

export type Outstanding = ComplianceStatus["policies"]["outstanding"];

const STATUS_PATH = ["compliance", "status"] as const;
/** The cached status; its input is `{}`. */
export const complianceStatusKey = queryKey([...STATUS_PATH], {});

export const acceptPoliciesAction = defineAction({
  procedure: ["compliance", "acceptPolicy"],
  send: async (rpc, outstanding: Outstanding) => {
    await Promise.all(
      outstanding.map((policy) =>
        rpc.compliance.acceptPolicy({ document: policy.document, version: policy.version }),
      ),
    );
  },
  succeeded: ({ client }) => {
    client.setQueryData<ComplianceStatus | null>(complianceStatusKey, (status) =>
      status
        ? { ...status, policies: { ...status.policies, outstanding: [], blocking: false } }
        : status,
    );
  },
  invalidates: () => [selectorKey([...STATUS_PATH])],
  failureNotice: "web:settingsPage.policy.acceptFailed",
});
