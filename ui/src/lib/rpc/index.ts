// The interface's procedure protocol: transport, value envelope, errors, keys and the typed
// catalogue of every procedure.

export { Instant, type InstantValue, toInstant } from "@/lib/instant";
export {
  type Catalog,
  createCatalog,
  FEED_PAGE_LIMIT,
  type InputMode,
  type Namespace,
  NOTIFICATION_PAGE_LIMIT,
  type NoInput,
  type PageParam,
  type Procedure,
  type ProcedureInput,
  type ProcedureKind,
  type ProcedureResult,
  procedures,
} from "./catalog";
export { createRpcClient, type RpcClient, type RpcClientOptions } from "./client";
export {
  decodeEnvelope,
  EnvelopeError,
  encodeEnvelope,
  MetaCode,
  type MetaEntry,
  type ValueEnvelope,
} from "./envelope";
export {
  codeForStatus,
  defaultMessage,
  type ErrorTextKey,
  errorTextKey,
  type HttpFailureData,
  INVALID_RESPONSE_MESSAGE,
  isCancellation,
  isRpcError,
  type KnownErrorCode,
  ResponseFormatError,
  RpcError,
  type RpcErrorCode,
  type RpcErrorFields,
  statusTable,
  UNPARSABLE_BODY_MESSAGE,
} from "./errors";
export {
  hashKey,
  infiniteKey,
  keyMatches,
  keysEqual,
  mutationKey,
  type ProcedureKey,
  type ProcedureKeyType,
  queryKey,
  selectorKey,
} from "./keys";
export type * from "./records";
export {
  type CallOptions,
  createTransport,
  type ProcedurePath,
  procedureBase,
  procedureUrl,
  type TokenReader,
  type Transport,
  type TransportOptions,
} from "./transport";
