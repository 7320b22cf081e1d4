import { describe, expect, it } from 'vitest';
import { expect_code } from './envelope';

describe('expect_code', () => {
	it('hands back the data when the code is the expected one', () => {
		expect(expect_code({ code: 201, message: 'ok', data: { cupon: 'A1' } }, 201)).toEqual({ cupon: 'A1' });
	});

	it.each([
		{
			name: 'another code',
			answer: { code: 200, message: 'Ronda cerrada', data: null },
			fixed: undefined,
			text: 'Ronda cerrada'
		},
		{ name: 'an empty answer', answer: {}, fixed: undefined, text: '' },
		{
			name: 'a fixed text over the message',
			answer: { code: 500, message: 'boom' },
			fixed: 'Failed to get ticket',
			text: 'Failed to get ticket'
		},
		{
			name: 'an empty answer with a fixed text',
			answer: {},
			fixed: 'Failed to fetch performance report',
			text: 'Failed to fetch performance report'
		}
	])('fails on $name', ({ answer, fixed, text }) => {
		expect(() => expect_code(answer, 201, fixed)).toThrowError(new Error(text));
	});
});
