-- wrk script: every request calls catalog.getWork for one sample work.
wrk.method = "POST"
wrk.body = '{"json":{"id":"' .. (os.getenv("BENCH_WORK_ID") or "w-keeper-of-ras-kamba") .. '"}}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Origin"] = "vantoro://app"
