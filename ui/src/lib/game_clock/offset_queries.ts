import { queryOptions } from '@tanstack/svelte-query';
import { query_keys } from '$lib/api/query_keys';
import { getTimeOffset } from '$lib/host/commands';

// Two entries measured independently: the draw timelines and the report clock read `time_offset`,
// the countdown reads `offset`. Until the host first answers, the clock runs on the till's own time.

export const time_offset_query = () =>
	queryOptions({ queryKey: query_keys.time_offset(), queryFn: getTimeOffset, initialData: 0 });

export const offset_query = () =>
	queryOptions({ queryKey: query_keys.offset(), queryFn: getTimeOffset, initialData: 0 });
