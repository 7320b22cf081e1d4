/** What the table reads of the shift's paged list to decide on a further page. */
export interface PagedList {
	readonly hasNextPage: boolean;
	readonly isFetchingNextPage: boolean;
	readonly isFetching: boolean;
	fetchNextPage(): Promise<unknown>;
}

/**
 * Asks for the next page when there is one and the list is not being read: a row coming into
 * view during a read would otherwise start a fetch that the read's answer makes stale.
 */
export function ask_next_page(list: PagedList): void {
	if (!list.hasNextPage || list.isFetchingNextPage || list.isFetching) return;
	void list.fetchNextPage();
}
